// The rows of an experiment: one per run, in run order. The first fields
// name the point and its values; the last five are a seed sweep's figures,
// empty unless the run is ok. Rows read back (merged shards, a resumed
// file) give the same figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resultados.h"
#include "lab/corridas/informes.h"

namespace quimeral::lab {

// A row holds one of the three statuses a run can end with: kTerminado
// ("ok"), kRechazado ("refused") or kSinMemoria ("memory"). A run that ends
// otherwise has no row: it stops the experiment (Recorrer).
inline constexpr Estado kEstadosDeFila[] = {Estado::kTerminado, Estado::kRechazado,
                                            Estado::kSinMemoria};
bool EsEstadoDeFila(Estado e);
// The row's word for a status of a row; "" for any other.
const char* NombreDeEstado(Estado e);

// point,KEY1,...,KEYm,seed,status,assembled,immortal,ends_after,steady_from,longest_life
std::string CabeceraDeFilas(const std::vector<std::string>& sClaves);

struct FilaDeCorrida {
  std::uint64_t iPunto = 0;
  std::vector<std::int32_t> oValores;  // the point's values, in the keys' order
  Estado eEstado = Estado::kTerminado;
  Figuras oFiguras;  // its seed always; the rest when ok
};
std::string TextoDeFila(const FilaDeCorrida& f);

// The keys of a rows header; none when it is not one.
std::optional<std::vector<std::string>> ClavesDeCabecera(std::string_view sCabecera);
// A row of an experiment with iClaves keys (no line end); none when it is
// not one.
std::optional<FilaDeCorrida> LeerFila(std::string_view sFila, std::size_t iClaves);

// A double as the shortest decimal that reads back as the same value.
void AgregarDecimal(std::string& s, double f);

}  // namespace quimeral::lab
