/*
 * Turns a settings file into the fields of a Configuracion. The file is read whole into memory,
 * within a size limit, and then cut into pieces of bounded length. Each piece is cleaned, split at
 * its first equals sign, and its value converted and stored through a table of member pointers.
 * When the caller passes a Diagnostico, a Revisor is told of each piece and its outcome, without a
 * say in what is stored. Failures come back as a Lectura value, with the system's reason kept
 * aside for the message.
 */
#include "settings/configuracion.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "common/texto.h"
#include "common/traduccion.h"
#include "settings/revisor.h"

namespace quimeral {

// An entry's position is the key's index: IndiceClave returns it, Poner uses it as a bit number
// and the Revisor tallies by it. Reordering moves the bits of iFueraDeRango, and a mask of 32 bits
// has no room for more than 32 keys.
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

// Compares exactly, case included: "ixmin" gives -1.
int IndiceClave(std::string_view sNombre) {
  for (int k = 0; k < kNumClaves; ++k) {
    if (kClaves[static_cast<std::size_t>(k)].sNombre == sNombre) return k;
  }
  return -1;
}

int LimpiarLinea(char* sLinea) {
  char* pUltimo = std::strrchr(sLinea, ';');
  if (pUltimo == nullptr) return 0;
  // Keeps the ";" itself, so "iXmin = 5 ; note" ends as "iXmin=5;". If the ";" was the last
  // character, this only rewrites the terminator.
  pUltimo[1] = '\0';
  char* pDestino = sLinea;
  // Compacting in place works because pDestino never gets ahead of p. Only spaces go; tabs before
  // the ";" stay.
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

}  // namespace

Entero LeerEntero(std::string_view sTexto) {
  std::size_t i = 0;
  while (i < sTexto.size() && EsBlanco(sTexto[i])) ++i;
  bool bNegativo = false;
  if (i < sTexto.size() && (sTexto[i] == '+' || sTexto[i] == '-')) {
    bNegativo = sTexto[i] == '-';
    ++i;
  }
  // 2147483648 is the magnitude of the smallest 32-bit integer, so it must count as possible until
  // the sign is applied.
  constexpr std::int64_t kTope = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t iMagnitud = 0;
  const std::size_t iPrimeraCifra = i;
  for (; i < sTexto.size() && sTexto[i] >= '0' && sTexto[i] <= '9'; ++i) {
    // The cap below keeps this product small in 64 bits for any number of digits, while i still
    // advances to the end of them.
    iMagnitud = iMagnitud * 10 + (sTexto[i] - '0');
    if (iMagnitud > kTope) iMagnitud = kTope + 1;  // saturates: already out of range
  }
  // "-" and "abc" both give 0 and in range; only this flag tells them from a written zero.
  const bool bCifras = i > iPrimeraCifra;
  const std::int64_t iValor = bNegativo ? -iMagnitud : iMagnitud;
  // "2147483648" becomes 2147483647 and is flagged, while "-2147483648" is kept as it is.
  if (iValor > std::numeric_limits<std::int32_t>::max()) {
    return {std::numeric_limits<std::int32_t>::max(), true, bCifras, i};
  }
  if (iValor < std::numeric_limits<std::int32_t>::min()) {
    return {std::numeric_limits<std::int32_t>::min(), true, bCifras, i};
  }
  return {static_cast<std::int32_t>(iValor), false, bCifras, i};
}

// The index must be valid: a -1 from IndiceClave has to be stopped before this call, as Asignar
// does.
void Configuracion::Poner(int k, std::int32_t iValor, bool bFueraDeRango) {
  assert(k >= 0 && k < kNumClaves);
  this->*kClaves[static_cast<std::size_t>(k)].pCampo = iValor;
  const std::uint32_t iBit = std::uint32_t{1} << k;
  // The bit is written both ways, so a later value that fits clears the mark left by an earlier
  // one that did not.
  if (bFueraDeRango) {
    iFueraDeRango |= iBit;
  } else {
    iFueraDeRango &= ~iBit;
  }
}

namespace {

// Sets the key's field; returns the key's index, or -1 when it names none.
int Asignar(std::string_view sClave, std::string_view sValor, Configuracion& oConfig) {
  const int k = IndiceClave(sClave);
  if (k < 0) return k;
  const Entero oNumero = LeerEntero(sValor);
  oConfig.Poner(k, oNumero.iValor, oNumero.bFueraDeRango);
  return k;
}

// Handles one read line (at most 297 characters, up to its first zero
// byte), telling pRevisor, when there is one, what it made of it.
void ProcesarLinea(std::string_view sLeida, Configuracion& oConfig, Revisor* pRevisor) {
  // LimpiarLinea writes into its argument, so it gets a copy, one character short of the buffer to
  // leave room for the terminator.
  char sLinea[kLargoLectura];
  const std::size_t iLargo = std::min<std::size_t>(sLeida.size(), kLargoLectura - 1);
  std::memcpy(sLinea, sLeida.data(), iLargo);
  sLinea[iLargo] = '\0';
  if (LimpiarLinea(sLinea) == 0) {
    if (pRevisor != nullptr) pRevisor->SinPuntoYComa(sLeida.substr(0, iLargo));
    return;
  }

  const std::string_view sLimpia(sLinea);
  const long L = static_cast<long>(sLimpia.size());
  const std::size_t iIgual = sLimpia.find('=');
  // Without "=" the key is the whole line, ";" included, which matches no name in kClaves.
  const long p = iIgual == std::string_view::npos ? L : static_cast<long>(iIgual);
  // The key is everything before the first "="; the value everything after
  // it up to the final ";".
  const std::string_view sClave = Izquierda(sLimpia, p);
  // For "iXmin=5;" p is 5 and L is 8, so both arguments are 7: the 5 is the seventh character
  // counted from 1.
  const std::string_view sValor = Medio(sLimpia, p + 2, L - 1);
  const int k = Asignar(sClave, sValor, oConfig);
  if (pRevisor != nullptr) {
    pRevisor->Asignacion(sLimpia, iIgual != std::string_view::npos, sClave, sValor, k);
  }
}

}  // namespace

void LeerConfiguracionDeTexto(std::string_view sContenido, Configuracion& oConfig,
                              Diagnostico* pDiagnostico) {
  std::optional<Revisor> oRevisor;
  if (pDiagnostico != nullptr) oRevisor.emplace(*pDiagnostico, sContenido);
  Revisor* pRevisor = oRevisor ? &*oRevisor : nullptr;
  std::int64_t iLinea = 1;
  // The same pieces as a line read with a count of 298: at most 297
  // characters, up to and including a line feed.
  while (!sContenido.empty()) {
    // A line of 300 characters gives a piece of 297 and another of 3, each handled as a line.
    std::size_t iLargo = std::min<std::size_t>(sContenido.size(), kLargoLectura - 1);
    const std::size_t iSalto = sContenido.substr(0, iLargo).find('\n');
    if (iSalto != std::string_view::npos) iLargo = iSalto + 1;
    const std::string_view sPieza = sContenido.substr(0, iLargo);
    // Advanced before Pieza is called, which expects the text that follows the piece.
    sContenido.remove_prefix(iLargo);
    if (pRevisor != nullptr) pRevisor->Pieza(iLinea, sPieza, sContenido);
    // A zero byte hides only the rest of its own piece, because the piece was measured before this
    // cut.
    ProcesarLinea(sPieza.substr(0, sPieza.find('\0')), oConfig, pRevisor);
    // Counts line feeds and not pieces, so the parts of an overlong line share one number.
    if (sPieza.ends_with('\n')) ++iLinea;
  }
  // Repeated and absent keys are known only after the last piece.
  if (pRevisor != nullptr) pRevisor->Terminar();
}

namespace {

enum class Contenido { kLeido, kErrorDeLectura, kDemasiadoGrande };

// The whole file into `sContenido`, or as much as shows it is too large.
Contenido LeerTodo(std::FILE* pArchivo, std::string& sContenido) {
  constexpr std::size_t kBloque = std::size_t{1} << 16;
  for (;;) {
    const std::size_t iAntes = sContenido.size();
    // Reads straight into the string, then cuts it back to the bytes that arrived.
    sContenido.resize(iAntes + kBloque);
    const std::size_t n = std::fread(sContenido.data() + iAntes, 1, kBloque, pArchivo);
    sContenido.resize(iAntes + n);
    // Tested after each block, so no more than one block past the limit is held. A file of exactly
    // kTopeArchivo bytes passes, and the next, empty read ends the loop.
    if (sContenido.size() > kTopeArchivo) return Contenido::kDemasiadoGrande;
    if (n < kBloque) break;
  }
  // A short read can mean the end or an error; ferror tells which.
  return std::ferror(pArchivo) != 0 ? Contenido::kErrorDeLectura : Contenido::kLeido;
}

Lectura Fallo(Lectura eLectura, int iError, Diagnostico* pDiagnostico) {
  if (pDiagnostico != nullptr) pDiagnostico->sCausa = std::strerror(iError);
  return eLectura;
}

}  // namespace

Lectura LeerArchivoConfiguracion(const char* sRuta, Configuracion& oConfig,
                                 Diagnostico* pDiagnostico) {
  struct Cerrar {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  // Keeps an older error from being given as the reason if fopen fails without setting errno.
  errno = 0;
  const std::unique_ptr<std::FILE, Cerrar> pArchivo(std::fopen(sRuta, "r"));
  if (!pArchivo) return Fallo(Lectura::kNoAbierto, errno, pDiagnostico);

  std::string sContenido;
  switch (LeerTodo(pArchivo.get(), sContenido)) {
    case Contenido::kLeido: break;
    // The result is built before pArchivo closes the file, so fclose cannot change errno first.
    case Contenido::kErrorDeLectura: return Fallo(Lectura::kErrorDeLectura, errno, pDiagnostico);
    case Contenido::kDemasiadoGrande: return Lectura::kDemasiadoGrande;
  }
  // Reached only after a complete read, which is why a failure leaves oConfig untouched.
  LeerConfiguracionDeTexto(sContenido, oConfig, pDiagnostico);
  return Lectura::kLeido;
}

std::string DescribirLectura(Lectura eLectura, const Diagnostico* pDiagnostico) {
  const bool bCausa = pDiagnostico != nullptr && !pDiagnostico->sCausa.empty();
  const std::string sCausa = bCausa ? pDiagnostico->sCausa : "";
  switch (eLectura) {
    case Lectura::kLeido: return {};
    case Lectura::kNoAbierto:
      return bCausa ? Tr("cannot be opened: {0}", sCausa) : Tr("cannot be opened");
    case Lectura::kErrorDeLectura:
      return bCausa ? Tr("cannot be read: {0}", sCausa) : Tr("cannot be read");
    case Lectura::kDemasiadoGrande:
      return Tr("the file is past the limit of {0} MiB ({1} bytes): it is not read",
                kTopeArchivo >> 20, kTopeArchivo);
  }
  return {};
}

Lectura LeerArchivoConAvisos(const std::string& sArchivo, Configuracion& oConfig,
                             std::string& sMotivo) {
  Diagnostico oDiagnostico(sArchivo);
  const Lectura eLectura = LeerArchivoConfiguracion(sArchivo.c_str(), oConfig, &oDiagnostico);
  // Standard error carries nothing else of a run that goes on.
  for (const std::string& s : oDiagnostico.Lineas()) {
    std::fprintf(stderr, "quimeral: %s\n", Tr("warning: {0}", s).c_str());
  }
  // Set on success too, where it becomes empty and replaces any earlier reason.
  sMotivo = DescribirLectura(eLectura, &oDiagnostico);
  return eLectura;
}

}  // namespace quimeral
