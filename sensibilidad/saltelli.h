// Saltelli's design for Sobol' indices over k keys: two matrices A and B of
// N points of the unit cube, taken from one Sobol' low-discrepancy sequence
// in 2k dimensions (A its first k coordinates, B the other k), and the k
// matrices AB_i, A with column i from B. Base row j holds the points A_j,
// B_j, AB_0,j ... AB_k-1,j, so point p of the design is row p / (k + 2),
// place p % (k + 2): 0 for A, 1 for B, 2 + i for AB_i. N(k + 2) points.
//
// The sequence is Boost.Random's (direction numbers of Joe and Kuo), which
// starts past its first point, the corner at 0; it is then scrambled by a
// random digital shift (each dimension's 53 leading bits xored with a word
// of its own drawn from the --design-seed), which keeps the sequence's
// stratification and makes the estimates a random variable whose spread the
// bootstrap can see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sensibilidad/unidad.h"

namespace quimeral::sensibilidad {

// Bits of a coordinate: as many as a double holds exactly.
inline constexpr unsigned kBitsDeCoordenada = 53;
// Most keys: half the dimensions Boost's table has direction numbers for.
std::size_t MaxClavesDeSaltelli();

// Places of a base row.
inline constexpr std::size_t kLugarA = 0;
inline constexpr std::size_t kLugarB = 1;
inline constexpr std::size_t LugarAB(std::size_t iClave) { return 2 + iClave; }

class PlanSaltelli {
 public:
  // iClaves from 1 to MaxClavesDeSaltelli(), iFilas >= 1.
  static std::optional<PlanSaltelli> Crear(std::size_t iClaves, std::uint64_t iFilas,
                                           std::uint64_t iSemilla, std::string& sError);

  std::size_t Claves() const { return iClaves_; }
  std::uint64_t Filas() const { return iFilas_; }
  std::size_t PuntosPorFila() const { return iClaves_ + 2; }
  std::uint64_t Puntos() const { return iFilas_ * PuntosPorFila(); }
  // Coordinate iClave of point p.
  Fraccion Coordenada(std::uint64_t p, std::size_t iClave) const;

 private:
  std::size_t iClaves_ = 0;
  std::uint64_t iFilas_ = 0;
  // Row j's 2k numerators over 2^53: A's k, then B's.
  std::vector<std::uint64_t> oNumeradores_;
};

}  // namespace quimeral::sensibilidad
