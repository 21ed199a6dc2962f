#!/usr/bin/env bash
# Times what quimeral writes to a file of its own (--output, --stats,
# --fates, --curves, each through its writer process) against the same bytes
# sent down standard output redirected to a file on the same disk (or, for
# --stats, which has no such form, a FIFO that a `cat` drains to that disk).
# Prints, per case, both median wall times (hyperfine) and their ratio
# FILE/STDOUT.
#
#   bench/files_vs_stdout.sh [-n RUNS] [-t CPUS] [QUIMERAL]
#
#   -n  runs per command (default 15)
#   -t  a CPU list for taskset, e.g. 0 for one core (default: no pinning)
#   QUIMERAL  the program (default build/release/quimeral)
set -euo pipefail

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
command -v hyperfine >/dev/null || { echo "hyperfine is missing: tools/deps.sh test" >&2; exit 1; }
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

printf '%-34s %12s %12s %8s\n' case file stdout ratio
for caso in "${casos[@]}"; do
  IFS='|' read -r nombre archivo salida <<<"$caso"
  # Its warnings of outliers on a busy machine go to a log, shown if it fails.
  hyperfine --style none --warmup 2 --runs "$corridas" --export-json t.json \
    "$archivo" "$salida" >hyperfine.log 2>&1 || { cat hyperfine.log >&2; exit 1; }
  python3 - "$nombre" <<'EOF'
import json, sys
a, s = (r["median"] for r in json.load(open("t.json"))["results"])
print(f"{sys.argv[1]:<34} {a:11.3f}s {s:11.3f}s {a / s:7.2f}x")
EOF
done
