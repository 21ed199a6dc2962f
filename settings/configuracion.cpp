#include "settings/configuracion.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "common/texto.h"

namespace quimeral {

const std::array<Clave, kNumClaves> kClaves = {{
    {"iXmin", &Configuracion::iXmin},
    {"iYmin", &Configuracion::iYmin},
    {"iXmax", &Configuracion::iXmax},
    {"iYmax", &Configuracion::iYmax},
    {"iTotalAmb", &Configuracion::iTotalAmb},
    {"iTotalTip", &Configuracion::iTotalTip},
    {"iTotalMat", &Configuracion::iTotalMat},
    {"iTotalEsp", &Configuracion::iTotalEsp},
    {"iTotalOrg", &Configuracion::iTotalOrg},
    {"iLongExprAmb", &Configuracion::iLongExprAmb},
    {"iProbN", &Configuracion::iProbN},
    {"iProbX", &Configuracion::iProbX},
    {"iProbY", &Configuracion::iProbY},
    {"iProbP", &Configuracion::iProbP},
    {"iLongExprTip", &Configuracion::iLongExprTip},
    {"iTipProbN", &Configuracion::iTipProbN},
    {"iTipProbX", &Configuracion::iTipProbX},
    {"iTipProbP", &Configuracion::iTipProbP},
    {"iTipMatEsp", &Configuracion::iTipMatEsp},
    {"iMaxMatTip", &Configuracion::iMaxMatTip},
    {"iTolVivoMin", &Configuracion::iTolVivoMin},
    {"iTolVivoMax", &Configuracion::iTolVivoMax},
}};

int IndiceClave(std::string_view sNombre) {
  for (int k = 0; k < kNumClaves; ++k) {
    if (kClaves[static_cast<std::size_t>(k)].sNombre == sNombre) return k;
  }
  return -1;
}

int LimpiarLinea(char* sLinea) {
  char* pUltimo = std::strrchr(sLinea, ';');
  if (pUltimo == nullptr) return 0;
  pUltimo[1] = '\0';
  char* pDestino = sLinea;
  for (const char* p = sLinea; *p != '\0'; ++p) {
    if (*p != ' ') *pDestino++ = *p;
  }
  *pDestino = '\0';
  return 1;
}

namespace {

// The white space that the standard conversion skips in the "C" locale.
bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct Numero {
  std::int32_t iValor;
  bool bFueraDeRango;
};

// Leading white space, an optional sign, then decimal digits up to the first
// other character; no digits give 0. A number beyond the signed 32-bit range
// is reported, with the nearest representable value.
Numero ConvertirEntero(std::string_view sTexto) {
  std::size_t i = 0;
  while (i < sTexto.size() && EsBlanco(sTexto[i])) ++i;
  bool bNegativo = false;
  if (i < sTexto.size() && (sTexto[i] == '+' || sTexto[i] == '-')) {
    bNegativo = sTexto[i] == '-';
    ++i;
  }
  constexpr std::int64_t kTope = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t iMagnitud = 0;
  for (; i < sTexto.size() && sTexto[i] >= '0' && sTexto[i] <= '9'; ++i) {
    iMagnitud = iMagnitud * 10 + (sTexto[i] - '0');
    if (iMagnitud > kTope) iMagnitud = kTope + 1;  // saturates: already out of range
  }
  const std::int64_t iValor = bNegativo ? -iMagnitud : iMagnitud;
  if (iValor > std::numeric_limits<std::int32_t>::max()) {
    return {std::numeric_limits<std::int32_t>::max(), true};
  }
  if (iValor < std::numeric_limits<std::int32_t>::min()) {
    return {std::numeric_limits<std::int32_t>::min(), true};
  }
  return {static_cast<std::int32_t>(iValor), false};
}

void Asignar(std::string_view sClave, std::string_view sValor, Configuracion& oConfig) {
  const int k = IndiceClave(sClave);
  if (k < 0) return;
  const Numero oNumero = ConvertirEntero(sValor);
  oConfig.*kClaves[static_cast<std::size_t>(k)].pCampo = oNumero.iValor;
  const std::uint32_t iBit = std::uint32_t{1} << k;
  if (oNumero.bFueraDeRango) {
    oConfig.iFueraDeRango |= iBit;
  } else {
    oConfig.iFueraDeRango &= ~iBit;
  }
}

}  // namespace

void ProcesarLinea(std::string_view sLeida, Configuracion& oConfig) {
  char sLinea[kLargoLectura];
  const std::size_t iLargo = std::min<std::size_t>(sLeida.size(), kLargoLectura - 1);
  std::memcpy(sLinea, sLeida.data(), iLargo);
  sLinea[iLargo] = '\0';
  if (LimpiarLinea(sLinea) == 0) return;

  const std::string_view sLimpia(sLinea);
  const long L = static_cast<long>(sLimpia.size());
  const std::size_t iIgual = sLimpia.find('=');
  const long p = iIgual == std::string_view::npos ? L : static_cast<long>(iIgual);
  // The key is everything before the first "="; the value everything after
  // it up to the final ";".
  Asignar(Izquierda(sLimpia, p), Medio(sLimpia, p + 2, L - 1), oConfig);
}

void LeerConfiguracionDeTexto(std::string_view sContenido, Configuracion& oConfig) {
  // The same pieces as a line read with a count of 298: at most 297
  // characters, up to and including a line feed.
  while (!sContenido.empty()) {
    std::size_t iLargo = std::min<std::size_t>(sContenido.size(), kLargoLectura - 1);
    const std::size_t iSalto = sContenido.substr(0, iLargo).find('\n');
    if (iSalto != std::string_view::npos) iLargo = iSalto + 1;
    const std::string_view sPieza = sContenido.substr(0, iLargo);
    ProcesarLinea(sPieza.substr(0, sPieza.find('\0')), oConfig);
    sContenido.remove_prefix(iLargo);
  }
}

Lectura LeerArchivoConfiguracion(const char* sRuta, Configuracion& oConfig) {
  struct Cerrar {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Cerrar> pArchivo(std::fopen(sRuta, "r"));
  if (!pArchivo) return Lectura::kNoAbierto;

  // Work on a copy so that a read error leaves the settings as they were.
  Configuracion oLeida = oConfig;
  char sLinea[kLargoLectura];
  while (std::fgets(sLinea, kLargoLectura, pArchivo.get()) != nullptr) {
    ProcesarLinea(sLinea, oLeida);
  }
  if (std::ferror(pArchivo.get()) != 0) return Lectura::kErrorDeLectura;
  oConfig = oLeida;
  return Lectura::kLeido;
}

}  // namespace quimeral
