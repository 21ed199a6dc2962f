#!/usr/bin/env bash
# Times two quimeral builds side by side on the benchmark worlds: the runs of
# the two alternate, so that a machine that gets busier or quieter weighs on
# both alike. Each run's output goes to /dev/null, with the tests' fake clock
# preloaded (tests/e2e/reloj_falso.cpp) so that seeding does not wait and both
# builds make the same world. Prints per world the median wall time and peak
# memory of each, and the ratio NEW/OLD.
#
#   bench/compare_builds.sh [-n RUNS] [-t CPUS] OLD NEW [WORLD...]
#
#   -n  runs per build and world (default 9)
#   -t  a CPU list for taskset, e.g. 0 for one core (default: no pinning)
#   WORLD  names in bench/worlds or settings files; default medium half large
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
raiz=$PWD
corridas=9
cpus=""
while getopts "n:t:h" opcion; do
  case $opcion in
    n) corridas=$OPTARG ;;
    t) cpus=$OPTARG ;;
    *) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if (($# < 2)); then
  sed -n '2,13s/^# \{0,1\}//p' "$0"
  exit 2
fi
viejo=$(realpath "$1") nuevo=$(realpath "$2")
shift 2
mundos=("$@")
((${#mundos[@]} > 0)) || mundos=(medium half large)

temporal=$(mktemp -d)
trap 'rm -rf "$temporal"' EXIT
reloj=$temporal/reloj_falso.so
"${CXX:-c++}" -O2 -shared -fPIC -o "$reloj" "$raiz/tests/e2e/reloj_falso.cpp"
export QUIMERAL_RELOJ_INICIO=1800000000
fijar=()
[[ -n $cpus ]] && fijar=(taskset -c "$cpus")

# Wall seconds and peak KiB of one run, as "seconds kib". GNU time gives the
# memory; the shell's clock, finer than time's hundredths, the seconds.
medir() {
  local inicio=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$temporal/medida" "${fijar[@]}" env LD_PRELOAD="$reloj" "$1" \
    >/dev/null
  local fin=$EPOCHREALTIME
  awk -v a="$inicio" -v b="$fin" -v k="$(tail -n 1 "$temporal/medida")" \
    'BEGIN {printf "%.6f %s\n", b - a, k}'
}

mediana() {
  sort -g | awk '{v[NR] = $1} END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "old: $viejo"
echo "new: $nuevo"
echo "runs: $corridas each, alternating${cpus:+, on CPUs $cpus}; fake clock, output to /dev/null"
printf '\n%-9s %10s %10s %7s %10s %10s %7s\n' world old_s new_s ratio old_MB new_MB ratio
for m in "${mundos[@]}"; do
  ini=$m
  [[ -f $ini ]] || ini=$raiz/bench/worlds/$m.ini
  [[ -f $ini ]] || { echo "compare_builds: no world '$m'" >&2; exit 2; }
  dir=$temporal/$(basename "$ini" .ini)
  mkdir -p "$dir" && cp "$ini" "$dir/Quimeral.ini"
  pushd "$dir" >/dev/null
  : >"$temporal/v" && : >"$temporal/n"
  for ((i = 0; i < corridas; i++)); do
    medir "$viejo" >>"$temporal/v"
    medir "$nuevo" >>"$temporal/n"
  done
  popd >/dev/null
  tv=$(cut -d' ' -f1 "$temporal/v" | mediana) tn=$(cut -d' ' -f1 "$temporal/n" | mediana)
  mv=$(cut -d' ' -f2 "$temporal/v" | mediana) mn=$(cut -d' ' -f2 "$temporal/n" | mediana)
  awk -v w="$(basename "$ini" .ini)" -v tv="$tv" -v tn="$tn" -v mv="$mv" -v mn="$mn" 'BEGIN {
    printf "%-9s %10.3f %10.3f %7.2f %10.1f %10.1f %7.2f\n", w, tv, tn, tn / tv, mv / 1024,
      mn / 1024, mn / mv }'
done
echo "(MB = 2^20 bytes; times are medians and include starting the process)"
