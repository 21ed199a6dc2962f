// Worlds that never end, for tests that must stop a run from outside (a
// signal, a reader that goes away, a failed write) while it still writes.
#pragma once

namespace quimeral::e2e {

// One organism with no materials: its stability never moves, so it lives
// for ever and a survivors line (or a statistics row) follows every cycle.
inline constexpr char kSinFin[] =
    "iTotalEsp = 1;\niTotalOrg = 1;\niTipMatEsp = 0;\niTolVivoMin = -1;\niTolVivoMax = 1;\n";
// The same with 100000 of them (and a type and a material that none uses):
// about 9.5 MB of organism report, 1 MB a survivors line and a fates file of
// some MB, long enough to be formatted in blocks on threads.
inline constexpr char kSinFinGrande[] =
    "iXmax = 10;\niYmax = 10;\niTotalTip = 1;\niLongExprTip = 1;\niTipProbN = 100;\n"
    "iTotalMat = 1;\niTotalEsp = 1;\niTotalOrg = 100000;\niTipMatEsp = 0;\n"
    "iTolVivoMin = -1;\niTolVivoMax = 1;\n";

}  // namespace quimeral::e2e
