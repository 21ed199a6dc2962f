// The 22 settings of a run and the reader of the initialisation file.
//
// The file is a list of lines "key = value;". The reader is forgiving: a line
// without ";" is skipped, everything after the last ";" is a remark, spaces
// are ignored everywhere, unknown keys change nothing and the last occurrence
// of a key wins.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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

// Handles one read line (at most 297 characters, up to its first zero byte).
void ProcesarLinea(std::string_view sLeida, Configuracion& oConfig);

// Reads the contents of a whole file held in memory, in the same pieces as
// reading the file would give.
void LeerConfiguracionDeTexto(std::string_view sContenido, Configuracion& oConfig);

enum class Lectura { kLeido, kNoAbierto, kErrorDeLectura };

// Reads the named file; on failure `oConfig` is left as it was.
Lectura LeerArchivoConfiguracion(const char* sRuta, Configuracion& oConfig);

}  // namespace quimeral
