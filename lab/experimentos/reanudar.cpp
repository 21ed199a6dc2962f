#include "lab/experimentos/reanudar.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/texto.h"
#include "lab/experimentos/manifiesto.h"

namespace quimeral::lab {

namespace {

Resultado Negar(const std::string& sRuta, const std::string& sPorque) {
  return Resultado::Fallo(Estado::kRechazado, "--resume " + sRuta + ": " + sPorque);
}

// Why what is at sRuta is no file to read text from; empty when it is one.
std::string NoEsArchivo(const std::string& sRuta) {
  if (std::string s = NoSeLee(sRuta); !s.empty()) return s;
  struct stat oEstado {};
  if (stat(sRuta.c_str(), &oEstado) != 0 || !S_ISREG(oEstado.st_mode)) {
    return "no es un archivo regular";
  }
  return {};
}

// What row i of p is, for a message.
std::string Esperada(const Plan& p, std::uint64_t i) {
  return "la fila de la corrida " + std::to_string(i) + " es la del " + p.Nombre(p.Punto(i)) +
         " con la semilla " + std::to_string(p.Semilla(i));
}

// Empty when sLinea is row i of p, written as this program writes it.
std::string DiferenciaDeFila(const Plan& p, std::uint64_t i, std::string_view sLinea) {
  if (i >= p.iHasta) {
    return "sobra: el experimento tiene " + std::to_string(p.iHasta - p.iDesde) + " corridas";
  }
  const std::optional<FilaDeCorrida> f = LeerFila(sLinea, p.piCampos.size());
  if (!f || TextoDeFila(*f) != std::string(sLinea) + "\n") {
    return "no es una fila de experimento como las que se escriben";
  }
  if (f->iPunto != p.Punto(i) || f->oFiguras.iSemilla != p.Semilla(i) ||
      f->oValores != p.Valores(f->iPunto)) {
    return "no es una fila de este experimento (" + Esperada(p, i) + ")";
  }
  return {};
}

}  // namespace

bool LeerPequeno(const std::string& sRuta, std::size_t iTope, std::string& sTexto,
                 std::string& sMotivo) {
  if (sMotivo = NoEsArchivo(sRuta); !sMotivo.empty()) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> p(std::fopen(sRuta.c_str(), "rb"),
                                                          &std::fclose);
  if (!p) {
    sMotivo = std::strerror(errno);
    return false;
  }
  sTexto.assign(iTope + 1, '\0');
  sTexto.resize(std::fread(sTexto.data(), 1, sTexto.size(), p.get()));
  if (std::ferror(p.get()) != 0) {
    sMotivo = "no se pudo leer";
    return false;
  }
  if (sTexto.size() > iTope) {
    sMotivo = "pasa de " + std::to_string(iTope) + " bytes";
    return false;
  }
  return true;
}

Resultado MismoManifiesto(const std::string& sSalida, const std::string& sManifiesto,
                          const std::string& sEste) {
  if (!Existe(sManifiesto)) {
    return Negar(sSalida, "no tiene manifiesto (" + sManifiesto +
                              "), que dice de que experimento son sus filas");
  }
  std::string sGuardado;
  std::string sMotivo;
  if (!LeerPequeno(sManifiesto, kMaxManifiesto, sGuardado, sMotivo)) {
    return Negar(sSalida, "su manifiesto " + sManifiesto + " " + sMotivo);
  }
  if (sGuardado.find('\r') != std::string::npos) {
    return Negar(sSalida, "su manifiesto " + sManifiesto +
                              " tiene finales de linea CRLF (\\r\\n): no es el que se escribio; "
                              "devuelvalos a \\n");
  }
  if (const std::string s = DiferenciaDeManifiestos(sGuardado, sEste); !s.empty()) {
    return Negar(sSalida,
                 "tiene filas de otro experimento (" + sManifiesto + " frente a este: " + s + ")");
  }
  return {};
}

Resultado LeerRegistro(const std::string& sRuta, const Plan& p, Registro& r) {
  r = Registro();
  if (const std::string s = NoEsArchivo(sRuta); !s.empty()) return Negar(sRuta, s);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(sRuta.c_str(), "rb"),
                                                          &std::fclose);
  if (!f) return Negar(sRuta, std::strerror(errno));
  LectorDeLineas l(f.get());
  const auto Mala = [&](const std::string& sPorque, std::string_view sLinea) {
    return Negar(sRuta, "linea " + std::to_string(l.Numero()) + ": " + sPorque + ": " +
                            Escapado(sLinea.substr(0, 200)));
  };
  for (std::optional<std::string_view> s; (s = l.Siguiente());) {
    if (l.ConRetorno()) {
      return Mala(
          "termina en \\r\\n (CRLF), y las filas se escriben con \\n: devuelva sus "
          "finales de linea a \\n",
          *s);
    }
    if (l.Numero() == 1) {
      if (std::string(*s) + "\n" != CabeceraDeFilas(p.oDiseno.Claves())) {
        return Mala("no es la cabecera de las filas de este experimento", *s);
      }
      r.bCabecera = true;
    } else if (const std::string sPorque = DiferenciaDeFila(p, p.iDesde + r.iFilas, *s);
               !sPorque.empty()) {
      return Mala(sPorque, *s);
    } else {
      ++r.iFilas;
    }
    r.iFin = l.Fin();
  }
  if (l.Larga()) {
    return Negar(sRuta, "linea " + std::to_string(l.Numero() + 1) + ": pasa de " +
                            std::to_string(kMaxLinea) + " bytes: no es un archivo de filas");
  }
  if (l.Error()) return Negar(sRuta, "no se pudo leer");
  AvisarCortada("--resume " + sRuta, l);
  return {};
}

Resultado Registradas::Abrir(const std::string& sRuta) {
  p_.reset(std::fopen(sRuta.c_str(), "rb"));
  if (!p_) return Negar(sRuta, std::strerror(errno));
  oLineas_.emplace(p_.get());
  static_cast<void>(oLineas_->Siguiente());  // the header
  return {};
}

std::optional<FilaDeCorrida> Registradas::Siguiente(std::size_t iClaves) {
  const std::optional<std::string_view> s = oLineas_->Siguiente();
  if (!s) return std::nullopt;
  return LeerFila(*s, iClaves);
}

bool Existe(const std::filesystem::path& oRuta) {
  std::error_code ec;
  return std::filesystem::exists(oRuta, ec);
}

bool Recortar(const std::filesystem::path& oRuta, std::uint64_t iTamano, std::string& sMotivo) {
  std::error_code ec;
  std::filesystem::resize_file(oRuta, iTamano, ec);
  if (ec) sMotivo = ec.message();
  return !ec;
}

}  // namespace quimeral::lab
