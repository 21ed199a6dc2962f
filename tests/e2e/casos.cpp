/*
 * Loads a conformance case from disk and answers what survivors line k of its run must be.
 * LeerCaso cuts the expected text into reports and survivors lines and parses the fates rows.
 * Caso::Linea serves the stored lines first and builds later ones from the fates, and Final and
 * Estable both rest on VidaMasLarga. CorrerCaso runs the program on the same settings.
 */
#include "e2e/casos.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace quimeral::e2e {

namespace fs = std::filesystem;

std::vector<std::string> Casos() {
  std::vector<std::string> oNombres;
  for (const fs::directory_entry& d : fs::directory_iterator(QUIMERAL_CASOS)) {
    if (d.is_directory()) oNombres.push_back(d.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(oNombres.begin(), oNombres.end());
  return oNombres;
}

namespace {

std::vector<std::string> Campos(const std::string& sFila) {
  // Starting with one field keeps empty ones: "a,b," gives three, the last empty.
  std::vector<std::string> o(1);
  for (const char c : sFila) {
    if (c == ',') {
      o.emplace_back();
    } else {
      o.back() += c;
    }
  }
  return o;
}

std::vector<FilaDestino> LeerDestinos(const std::string& sCsv) {
  std::istringstream oTexto(sCsv);
  std::string sFila;
  std::getline(oTexto, sFila);  // the header
  std::vector<FilaDestino> o;
  while (std::getline(oTexto, sFila)) {
    const std::vector<std::string> f = Campos(sFila);
    if (f.size() != 9) throw std::runtime_error("fates.csv: bad row " + sFila);
    FilaDestino d;
    d.bVivo = f[2] == "1";
    if (d.bVivo) {
      d.iEstabilidad = std::stoll(f[4]);
      d.iCambio = std::stoll(f[7]);
      // An empty last field leaves oUltima unset, which means the organism never dies.
      if (!f[8].empty()) d.oUltima = std::stoull(f[8]);
    }
    // Dead rows are kept too, because Linea prints a row's position as the organism's number.
    o.push_back(d);
  }
  return o;
}

}  // namespace

Caso LeerCaso(const std::string& sNombre) {
  const fs::path oCaso = fs::path(QUIMERAL_CASOS) / sNombre;
  Caso c;
  c.sNombre = sNombre;
  c.sAjustes = LeerArchivo(oCaso / "Quimeral.ini");
  c.iSemilla = static_cast<std::uint32_t>(std::stoull(LeerArchivo(oCaso / "seed")));
  c.oMeta = nlohmann::json::parse(LeerArchivo(oCaso / "meta.json"));
  c.sDestinos = LeerArchivo(oCaso / "fates.csv");
  c.oDestinos = LeerDestinos(c.sDestinos);
  c.bTermina = c.oMeta.at("ended_by_itself").get<bool>();
  const bool bRecortado = c.oMeta.at("truncated_by_max_bytes").get<bool>();
  const std::string sEsperado = LeerArchivo(oCaso / "expected");
  const std::string sMarca = "\n\nSobreviven: ";
  std::size_t i = sEsperado.find(sMarca);
  // With no marker i is npos, so the whole text becomes the reports and the loop is skipped.
  c.sInformes = sEsperado.substr(0, i);
  while (i != std::string::npos) {
    // Searching from i + 1 steps past the marker at i, which would otherwise be found again
    // forever.
    const std::size_t iSiguiente = sEsperado.find(sMarca, i + 1);
    c.oLineas.push_back(
        sEsperado.substr(i, iSiguiente == std::string::npos ? std::string::npos : iSiguiente - i));
    i = iSiguiente;
  }
  // This must come before the drop below, or it would take a byte from a complete line.
  if (c.bTermina && !c.oLineas.empty()) c.oLineas.back().pop_back();  // the run's last "\n"
  if (bRecortado && !c.oLineas.empty()) c.oLineas.pop_back();         // cut short
  return c;
}

std::string SinAvisos(const std::string& sErrores) {
  std::istringstream oTexto(sErrores);
  std::string sResto;
  for (std::string sLinea; std::getline(oTexto, sLinea);) {
    if (!EsAviso(sLinea)) sResto += sLinea + "\n";
  }
  return sResto;
}

std::string Caso::Linea(std::uint64_t k) const {
  if (k < oLineas.size()) return oLineas[k];
  std::string s = "\n\nSobreviven: ";
  for (std::size_t j = 0; j < oDestinos.size(); ++j) {
    const FilaDestino& d = oDestinos[j];
    if (!d.bVivo || (d.oUltima && *d.oUltima < k)) continue;
    // Stability moves linearly: 100 with a change of -5 gives 85 at k = 3.
    const std::int64_t iEstabilidad =
        d.iEstabilidad + (d.iCambio == 0 ? 0 : static_cast<std::int64_t>(k) * d.iCambio);
    s += '[';
    s += std::to_string(j);
    s += ',';
    s += std::to_string(iEstabilidad);
    s += "] ";
  }
  return s;
}

std::string Caso::Lineas(std::uint64_t k, std::uint64_t h) const {
  std::string s;
  for (; k <= h; ++k) s += Linea(k);
  return s;
}

std::optional<std::uint64_t> Caso::VidaMasLarga() const {
  std::optional<std::uint64_t> o;
  for (const FilaDestino& d : oDestinos) {
    if (d.bVivo && d.oUltima && (!o || *d.oUltima > *o)) o = d.oUltima;
  }
  return o;
}

// One survivor without a last line means no final line. Otherwise it follows the longest life: 7
// gives 8, and no survivors at all gives 0.
std::optional<std::uint64_t> Caso::Final() const {
  for (const FilaDestino& d : oDestinos) {
    if (d.bVivo && !d.oUltima) return std::nullopt;
  }
  return VidaMasLarga() ? *VidaMasLarga() + 1 : 0;
}

// Has a value exactly when Final has none.
std::optional<std::uint64_t> Caso::Estable() const {
  if (Final()) return std::nullopt;
  return VidaMasLarga() ? *VidaMasLarga() + 1 : 0;
}

void CorrerCaso(const Caso& c, const std::vector<std::string>& oArgumentos, CorridaDeCaso& oCorrida,
                Destino eDestino) {
  // The settings must be in place before Correr starts the program there.
  oCorrida.oDirectorio.Escribir("Quimeral.ini", c.sAjustes);
  Ejecucion e;
  e.oDirectorio = oCorrida.oDirectorio.Ruta();
  e.oArgumentos = oArgumentos;
  e.oPrimerSegundo = std::nullopt;
  e.eDestino = eDestino;
  e.iPlazoSegundos = 60;
  oCorrida.r = Correr(e);
}

}  // namespace quimeral::e2e
