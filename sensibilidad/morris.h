// Morris's design: R trajectories through a grid of P levels of the unit
// cube (level l is the coordinate l / (P - 1)). A trajectory starts at a
// point whose every level is drawn uniformly, then moves one key at a time,
// in an order drawn for it, by the jump of P / 2 levels, Delta =
// P / (2(P - 1)) of the unit range: up from the lower half of the levels,
// down from the upper half, so it never leaves the cube. k + 1 points a
// trajectory; point p of the design is point p % (k + 1) of trajectory
// p / (k + 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sensibilidad/unidad.h"

namespace quimeral::sensibilidad {

// Most levels: a level is kept in 16 bits.
inline constexpr std::uint32_t kMaxNiveles = 65536;

class PlanMorris {
 public:
  // iClaves >= 1, iTrayectorias >= 1, iNiveles even, from 2 to kMaxNiveles
  // (an odd P would jump between levels). The draws, trajectory by
  // trajectory: each key's starting level, key 0 first, then the order of
  // the keys by Fisher-Yates from the last place down.
  static std::optional<PlanMorris> Crear(std::size_t iClaves, std::uint64_t iTrayectorias,
                                         std::uint32_t iNiveles, std::uint64_t iSemilla,
                                         std::string& sError);

  std::size_t Claves() const { return iClaves_; }
  std::uint64_t Trayectorias() const { return iTrayectorias_; }
  std::uint32_t Niveles() const { return iNiveles_; }
  std::size_t PuntosPorTrayectoria() const { return iClaves_ + 1; }
  std::uint64_t Puntos() const { return iTrayectorias_ * PuntosPorTrayectoria(); }
  Fraccion Coordenada(std::uint64_t p, std::size_t iClave) const;

  // The key that step m (1 to k) of trajectory r moves, and whether it
  // moves it up.
  std::size_t ClaveDelPaso(std::uint64_t r, std::size_t m) const;
  bool Sube(std::uint64_t r, std::size_t m) const;

 private:
  std::uint32_t NivelInicial(std::uint64_t r, std::size_t iClave) const;

  std::size_t iClaves_ = 0;
  std::uint64_t iTrayectorias_ = 0;
  std::uint32_t iNiveles_ = 0;
  std::vector<std::uint16_t> oInicios_;  // each trajectory's k starting levels
  std::vector<std::uint32_t> oOrdenes_;  // each trajectory's k keys in the order moved
  std::vector<std::uint32_t> oPasos_;    // each trajectory's step at which key i moves
};

}  // namespace quimeral::sensibilidad
