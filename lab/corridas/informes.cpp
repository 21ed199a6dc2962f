/*
 * Formats what is known of a world into CSV rows and a JSON object. The fates file and the
 * statistics rows are built through Agregar, which appends to a string; the summary starts from
 * FigurasDe, is completed by the caller and is then turned into JSON. The worlds and fates are
 * read but not changed.
 */
#include "lab/corridas/informes.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace quimeral::lab {

namespace {

// A number's decimal text; for a double, the shortest that reads back as
// the same value.
template <typename T>
void Agregar(std::string& s, T v) {
  char c[32];
  // to_chars writes no terminating zero, hence the append up to the returned end. 32 characters
  // hold any 64-bit integer (20 at most) and any shortest double (24 at most).
  s.append(c, std::to_chars(c, c + sizeof c, v).ptr);
}

nlohmann::ordered_json OpcionalJson(const std::optional<std::uint64_t>& o) {
  return o ? nlohmann::ordered_json(*o) : nlohmann::ordered_json(nullptr);
}

}  // namespace

void EscribirDestinos(Archivo& oArchivo, const Mundo& oMundo, const Destinos& oDestinos) {
  oArchivo.Escribir(
      "organism,species,alive,materials,stability,tol_min,tol_max,change,last_line\n");
  const std::span<const Destino> oTodos = oDestinos.Todos();
  std::size_t iSiguiente = 0;  // fates are in organism order
  std::string sFila;
  for (std::uint32_t j = 0; j < oMundo.iNumOrganismos; ++j) {
    sFila.clear();
    Agregar(sFila, j);
    // Walks organisms and fates side by side: an organism that is not the next fate's gets the
    // empty row, with the same eight commas. With fates for 1 and 3 among 5 organisms, rows 0, 2
    // and 4 are empty. Fates out of order would never be matched.
    if (iSiguiente == oTodos.size() || oTodos[iSiguiente].iOrganismo != j) {
      sFila += ",,0,,,,,,\n";
      oArchivo.Escribir(sFila);
      continue;
    }
    const Destino& d = oTodos[iSiguiente++];
    const Organismo& o = oMundo.pOrganismos[j];
    const Especie& e = oMundo.pEspecies[static_cast<std::uint32_t>(o.iEspecie)];
    sFila += ',';
    Agregar(sFila, o.iEspecie);
    sFila += ",1,";
    Agregar(sFila, o.iNumMateriales);
    sFila += ',';
    Agregar(sFila, d.iEstabilidad);
    sFila += ',';
    Agregar(sFila, e.iTolMin);
    sFila += ',';
    Agregar(sFila, e.iTolMax);
    sFila += ',';
    Agregar(sFila, d.iCambio);
    sFila += ',';
    // An organism that never dies has an empty last field, not the marker's number.
    if (d.iUltimaLinea != kNunca) Agregar(sFila, d.iUltimaLinea);
    sFila += '\n';
    oArchivo.Escribir(sFila);
  }
}

std::string FilaEstadisticas(const Linea& oLinea, const Destinos& oDestinos) {
  std::string s;
  Agregar(s, oLinea.iLinea);
  s += ',';
  Agregar(s, oLinea.piVivos.size());
  s += ',';
  Agregar(s, oLinea.iMuertes);
  // With nobody alive the three statistics stay empty, which keeps six columns and avoids a
  // division by zero below.
  if (oLinea.piVivos.empty()) return s += ",,,\n";
  const std::span<const Destino> oTodos = oDestinos.Todos();
  std::int64_t iMin = std::numeric_limits<std::int64_t>::max();
  std::int64_t iMax = std::numeric_limits<std::int64_t>::min();
  std::int64_t iSuma = 0;  // at most 2^32 stabilities of 32 bits
  for (const std::uint32_t i : oLinea.piVivos) {
    const std::int64_t v = oTodos[i].EstabilidadTras(oLinea.iLinea);
    iMin = std::min(iMin, v);
    iMax = std::max(iMax, v);
    iSuma += v;
  }
  s += ',';
  Agregar(s, iMin);
  s += ',';
  // Both sides become double before the division, so stabilities 3 and 4 give 3.5.
  Agregar(s, static_cast<double>(iSuma) / static_cast<double>(oLinea.piVivos.size()));
  s += ',';
  Agregar(s, iMax);
  return s += '\n';
}

namespace {

// How a run stopped, as the summary names it.
const char* NombreDelFinal(Final eFinal) {
  // Without a default, a compiler can warn when a new Final is not handled here.
  switch (eFinal) {
    case Final::kExtinta: return "extinct";
    case Final::kEstable: return "steady";
    case Final::kTope: return "cap";
    case Final::kSalidaFallida: break;
  }
  return "output_failed";
}

}  // namespace

Figuras FigurasDe(const Mundo& oMundo, const Destinos& oDestinos) {
  return {static_cast<std::uint32_t>(oMundo.tReloj),
          oDestinos.Todos().size(),
          oDestinos.Inmortales(),
          oDestinos.LineaFinal(),
          oDestinos.LineaEstable(),
          oDestinos.VidaMasLarga()};
}

// eFinal, oCiclos and fSegundos keep their defaults; the caller sets them once the run has ended.
Resumen ResumirMundo(const Mundo& oMundo, const Destinos& oDestinos) {
  Resumen r;
  r.oFiguras = FigurasDe(oMundo, oDestinos);
  r.oConfig = oMundo.oConfig;
  r.iOrganismos = oMundo.iNumOrganismos;
  return r;
}

std::string ResumenJson(const Resumen& r) {
  const Figuras& f = r.oFiguras;
  // ordered_json keeps the keys in the order they are added, where plain json would sort them.
  nlohmann::ordered_json oAjustes = nlohmann::ordered_json::object();
  for (const Clave& c : kClaves) oAjustes[std::string(c.sNombre)] = r.oConfig.*c.pCampo;
  nlohmann::ordered_json o;
  o["seed"] = f.iSemilla;
  o["settings"] = oAjustes;
  o["organisms"] = r.iOrganismos;
  o["assembled"] = f.iArmados;
  o["immortal"] = f.iInmortales;
  o["ends_after"] = OpcionalJson(f.oFinal);
  o["steady_from"] = OpcionalJson(f.oEstable);
  o["longest_life"] = OpcionalJson(f.oVidaMasLarga);
  o["stop"] = NombreDelFinal(r.eFinal);
  o["cycles"] = r.oCiclos ? nlohmann::json(*r.oCiclos) : nlohmann::json(nullptr);
  o["seconds"] = r.fSegundos;
  return o.dump() + "\n";
}

}  // namespace quimeral::lab
