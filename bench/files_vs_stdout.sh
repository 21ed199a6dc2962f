#!/usr/bin/env bash
# Times what quimeral writes to a file of its own (--output, --stats,
# --fates, --curves, each through its writer process) against the same bytes
# sent down standard output redirected to a file on the same disk (or, for
# --stats, which has no such form, a FIFO that a `cat` drains to that disk).
# The two commands of a case alternate, so that a machine that gets busier
# or quieter weighs on both alike. Prints, per case, both median wall times
# and their ratio FILE/STDOUT.
#
#   bench/files_vs_stdout.sh [-n RUNS] [-t CPUS] [QUIMERAL]
#
#   -n  runs per command (default 15)
#   -t  a CPU list for taskset, e.g. 0 for one core (default: no pinning)
#   QUIMERAL  the program (default build/release/quimeral)
set -euo pipefail
export LC_ALL=C  # a decimal point in the times

cd "$(dirname "${BASH_SOURCE[0]}")/.."
raiz=$PWD
corridas=15
cpus=""
while getopts "n:t:h" opcion; do
  case $opcion in
    n) corridas=$OPTARG ;;
    t) cpus=$OPTARG ;;
    *) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
programa=$(realpath "${1:-build/release/quimeral}")
fijar=""
[[ -n $cpus ]] && fijar="taskset -c $cpus "

# Next to the sources, so on the disk the project is on (not a tmpfs).
temporal=$(mktemp -d "$raiz/build/bench-archivos.XXXXXX")
dren=""
trap '[[ -n $dren ]] && kill "$dren"; rm -rf "$temporal"' EXIT
cd "$temporal"
# One organism that never dies: a statistics row every cycle.
printf 'iTotalEsp = 1;\niTotalOrg = 1;\niTipMatEsp = 0;\niTolVivoMin = -1;\niTolVivoMax = 1;\n' \
  >sinfin.ini
mkfifo tubo
# Read and written here too, so that it always has a reader and never ends.
exec 3<>tubo
cat <&3 >drenado.csv &
dren=$!

q="$fijar$programa"
experimento="--seed 1 --vary iTotalOrg=10,20,30,40 --replicates 5000 $raiz/examples/Quimeral.ini"
estadisticas="-s 1 -n 200000 sinfin.ini"
destinos="-s 1 -q -n 0 $raiz/bench/worlds/large.ini"
curvas="--seed 1 --vary iTotalOrg=10:400:10 --replicates 200 $raiz/examples/Quimeral.ini"

# name | with a file | with standard output
casos=(
  "rows (--output), 20,000 runs|$q $experimento --output f.csv|$q $experimento > f.csv"
  "--stats, 200,000 lines|$q $estadisticas --stats f.csv > /dev/null 2>&1|$q $estadisticas --stats tubo > /dev/null 2>&1"
  "--fates, large.ini (27 MB)|$q $destinos --fates f.csv|$q $destinos --fates - > f.csv"
  "experiment --curves, 8,000 runs|$q $curvas --curves f.csv > /dev/null|$q $curvas --output /dev/null --curves - > f.csv"
)

# The median of the numbers on standard input.
mediana() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# Seconds that the command $1 takes, run by the shell.
segundos() {
  local t0=$EPOCHREALTIME
  eval "$1" || { echo "failed: $1" >&2; exit 1; }
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}'
}

printf '%-34s %9s %9s %7s\n' case file stdout ratio
for caso in "${casos[@]}"; do
  IFS='|' read -r nombre archivo salida <<<"$caso"
  segundos "$archivo" >/dev/null  # warm the caches
  segundos "$salida" >/dev/null
  : >a.txt
  : >s.txt
  for ((i = 0; i < corridas; i++)); do
    segundos "$archivo" >>a.txt
    segundos "$salida" >>s.txt
  done
  a=$(mediana <a.txt) s=$(mediana <s.txt)
  printf '%-34s %8.3fs %8.3fs %6.2fx\n' "$nombre" "$a" "$s" "$(awk -v a="$a" -v s="$s" 'BEGIN {print a / s}')"
done
