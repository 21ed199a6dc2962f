// --plot-points LIST: which points an experiment's small multiples show,
// named as the rows' `point` column names them ("0,5,9-12").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quimeral::lab {

// The points of sLista, ascending; none, with the reason in sError, for a
// list that is not numbers and FIRST-LAST ranges apart by commas, names a
// point twice or more points than the picture has panels.
std::optional<std::vector<std::uint64_t>> LeerPuntosDibujados(std::string_view sLista,
                                                              std::string& sError);

}  // namespace quimeral::lab
