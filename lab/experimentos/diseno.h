// The points of an experiment: which settings it varies and the values
// they take at each point. A grid is kept as its lists and worked out point
// by point, so a large grid costs no memory; a table (a design file, a
// sample) holds every value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/generador_de_diseno.h"
#include "lab/experimentos/cupo.h"

namespace quimeral::lab {

// Most values one --vary may list, and most points a sample may draw.
inline constexpr std::uint64_t kMaxValoresDeVariacion = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxPuntosDeMuestra = 1000000;
// Most points of any design: a run is numbered within 64 bits.
inline constexpr std::uint64_t kMaxPuntos = std::uint64_t{1} << 32;

// One --vary KEY=LIST: the values listed, in order; for LO:HI also the
// range, which a sample draws from. A range LO:HI of more integers than a
// list may hold lists none: it is only for a sample.
struct Variacion {
  std::string sClave;
  std::vector<std::int32_t> oValores;
  bool bRango = false;        // written FIRST:LAST
  bool bBajando = false;      // FIRST:LAST with LAST below FIRST
  bool bSoloMuestra = false;  // too many to list
  std::int32_t iDesde = 0, iHasta = 0;
};

// Reads "KEY=V1,V2,...", "KEY=FIRST:LAST" or "KEY=FIRST:LAST:STEP". On
// error, sError says what is wrong with the text.
std::optional<Variacion> AnalizarVariacion(std::string_view sTexto, std::string& sError);

class Diseno {
 public:
  Diseno() = default;
  // The full grid over the keys in order, the last changing fastest.
  static Diseno Rejilla(std::vector<Variacion> oVariaciones);
  // A table with one row of values per point, in the order of sClaves.
  static Diseno Tabla(std::vector<std::string> sClaves, std::vector<std::int32_t> oValores);

  const std::vector<std::string>& Claves() const { return sClaves_; }
  std::uint64_t Puntos() const { return iPuntos_; }
  // A grid's lists of values, one a key; empty for a table.
  const std::vector<std::vector<std::int32_t>>& Listas() const { return oListas_; }
  // The value of key k at point p.
  std::int32_t Valor(std::uint64_t p, std::size_t k) const;

 private:
  std::vector<std::string> sClaves_;
  std::uint64_t iPuntos_ = 0;
  std::vector<std::vector<std::int32_t>> oListas_;  // a grid's lists
  std::vector<std::int32_t> oTabla_;                // a table's rows
};

// The points as a design file: a header of the keys, a row per point.
std::string CabeceraDeDiseno(const Diseno& oDiseno);
std::string FilaDeDiseno(const Diseno& oDiseno, std::uint64_t p);
std::string DisenoCsv(const Diseno& oDiseno);
// A design file read a line at a time, as it comes: a header of keys (a
// byte order mark before it, as some editors write, is skipped), then a
// row of values per point; empty lines at the end are nothing. Its table
// is held to oCupo, so that a design from a pipe fits or is refused.
class LectorDeDiseno {
 public:
  explicit LectorDeDiseno(Cupo oCupo = Cupo()) : oCupo_(oCupo) {}

  // Line iLinea (from 1, no line end); false, with sError naming the line
  // and what is wrong, when it is not what comes there or when its values
  // would pass the cupo (then SinMemoria()).
  bool Linea(std::uint64_t iLinea, std::string_view s, std::string& sError);
  // The design, once every line is in; none, with sError, when it has no
  // header or no point.
  std::optional<Diseno> Fin(std::string& sError);
  bool SinMemoria() const { return oCupo_.Agotado(); }

 private:
  bool Fila(std::uint64_t iLinea, std::string_view s, std::string& sError);

  Cupo oCupo_;
  bool bCabecera_ = false;
  std::vector<std::string> sClaves_;
  std::vector<std::int32_t> oValores_;
  std::uint64_t iVacia_ = 0;  // the first of the empty lines since the last row
};

// Reads a design file's text; sError names the line and what is wrong.
std::optional<Diseno> LeerDisenoCsv(std::string_view sTexto, std::string& sError);

// A Latin hypercube of iPuntos points over the ranges of oVariaciones: for
// each key, in order, the integers of [LO, HI] are cut into iPuntos strata
// that differ by one integer at most, stratum s being
// [LO + floor(s*W/N), LO + floor((s+1)*W/N)) with W = HI - LO + 1, and every
// stratum holds exactly one point. For each key the generator of
// GeneradorDeDiseno first shuffles the strata among the points
// (Fisher-Yates, from the last point down), then draws each point's value
// inside its stratum, point 0 first. Refuses a range with fewer integers
// than points.
std::optional<Diseno> MuestraLatina(const std::vector<Variacion>& oVariaciones,
                                    std::uint64_t iPuntos, std::uint64_t iSemilla,
                                    std::string& sError);

// The design's generator (common/generador_de_diseno.h).
using quimeral::GeneradorDeDiseno;

}  // namespace quimeral::lab
