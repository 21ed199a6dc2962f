// The 22 settings of a run and the reader of the initialisation file.
//
// The file is a list of lines "key = value;". The reader is forgiving: a line
// without ";" is skipped, everything after the last ";" is a remark, spaces
// are ignored everywhere, unknown keys change nothing and the last occurrence
// of a key wins. What it forgives can be described to a person in a
// Diagnostico (settings/diagnostico.h), without changing what is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/diagnostico.h"

namespace quimeral {

struct Configuracion {
  std::int32_t iXmin = 0;
  std::int32_t iYmin = 0;
  std::int32_t iXmax = 0;
  std::int32_t iYmax = 0;
  std::int32_t iTotalAmb = 0;
  std::int32_t iTotalTip = 0;
  std::int32_t iTotalMat = 0;
  std::int32_t iTotalEsp = 0;
  std::int32_t iTotalOrg = 0;
  std::int32_t iLongExprAmb = 0;
  std::int32_t iProbN = 0;
  std::int32_t iProbX = 0;
  std::int32_t iProbY = 0;
  std::int32_t iProbP = 0;
  std::int32_t iLongExprTip = 0;
  std::int32_t iTipProbN = 0;
  std::int32_t iTipProbX = 0;
  std::int32_t iTipProbP = 0;
  std::int32_t iTipMatEsp = 0;
  std::int32_t iMaxMatTip = 0;
  std::int32_t iTolVivoMin = 0;
  std::int32_t iTolVivoMax = 0;

  // Bit k is set while the value last read for key k (in the order of
  // kClaves) lay outside the signed 32-bit range; the field then holds the
  // nearest representable value and validation refuses the world.
  std::uint32_t iFueraDeRango = 0;

  // Sets key k (its index in kClaves) to iValor; bFueraDeRango when the
  // value read did not fit and iValor is the nearest that does.
  void Poner(int k, std::int32_t iValor, bool bFueraDeRango = false);
};

struct Clave {
  std::string_view sNombre;
  std::int32_t Configuracion::*pCampo;
};

inline constexpr int kNumClaves = 22;
extern const std::array<Clave, kNumClaves> kClaves;

// Index of `sNombre` in kClaves, or -1 when it names no setting.
int IndiceClave(std::string_view sNombre);

// Capacity of one read: at most 297 characters and the terminator.
inline constexpr int kLargoLectura = 298;

// Cleans a read line in place: drops everything after its last ";" and
// removes every space. Returns 1 when the line held a ";", else 0 (the line
// is then left as read and skipped).
int LimpiarLinea(char* sLinea);

// A value as the reader converts it: leading white space, an optional sign,
// then decimal digits up to the first other character; no digits give 0. A
// number beyond the signed 32-bit range gives the nearest representable
// value and is reported.
struct Entero {
  std::int32_t iValor;
  bool bFueraDeRango;
  bool bCifras;      // some digit was read
  std::size_t iFin;  // characters taken: white space, sign and digits
};
Entero LeerEntero(std::string_view sTexto);

// Reads the contents of a whole file held in memory, in the same pieces as
// reading the file would give: at most 297 characters, up to and including
// a line feed, each handled as a line. With a Diagnostico, also describes
// the mistakes it forgives there, counting lines by their line feeds, as
// if the settings started at 0 as the program's do.
void LeerConfiguracionDeTexto(std::string_view sContenido, Configuracion& oConfig,
                              Diagnostico* pDiagnostico = nullptr);

// A settings file larger than this is refused unread: no real one comes
// near, and a device or a runaway file would otherwise be read for ever.
inline constexpr std::size_t kTopeArchivo = std::size_t{16} << 20;

enum class Lectura {
  kLeido,
  kNoAbierto,        // the system's reason is in the Diagnostico's sCausa
  kErrorDeLectura,   // likewise
  kDemasiadoGrande,  // more than kTopeArchivo bytes
};

// Reads the named file whole, then its contents as LeerConfiguracionDeTexto
// does. On failure `oConfig` is left as it was and no warning is given.
Lectura LeerArchivoConfiguracion(const char* sRuta, Configuracion& oConfig,
                                 Diagnostico* pDiagnostico = nullptr);

// Why the file was not read, for a person (Spanish, ASCII, one line without
// the file's name); empty for kLeido.
std::string DescribirLectura(Lectura eLectura, const Diagnostico* pDiagnostico = nullptr);

// The settings file of a run: LeerArchivoConfiguracion, with each warning
// about the file on standard error and, when it was not read, why in
// sMotivo (as DescribirLectura says it).
Lectura LeerArchivoConAvisos(const std::string& sArchivo, Configuracion& oConfig,
                             std::string& sMotivo);

}  // namespace quimeral
