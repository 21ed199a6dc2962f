#!/usr/bin/env bash
# Every timing figure the README quotes, measured anew: each line names the
# figure, gives the median wall time of N runs and the peak memory of one
# more, and the exact command that made it, so that the README quotes what
# this printed instead of what someone typed. The machine and its load (at
# the start and at the end) come first: figures from a shared machine move.
#
#   bench/readme_figures.sh [-b BUILD_DIR] [-n RUNS] [--no-python]
#
#   -b  a release build holding quimeral (and python/ for the Python figures;
#       default build/release)
#   -n  timed runs per figure (default 5); the million-run experiment runs once
#   --no-python  leave out bench/python_vs_cli.py's figures
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
raiz=$PWD
construccion=$raiz/build/release
corridas=5
python=1
while (($#)); do
  case $1 in
    -b) construccion=$(realpath "$2"); shift 2 ;;
    -n) corridas=$2; shift 2 ;;
    --no-python) python=0; shift ;;
    *) sed -n '2,14s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
if ! [[ $corridas =~ ^[1-9][0-9]*$ ]]; then
  echo "readme_figures: -n wants a positive count, not '$corridas'" >&2
  exit 2
fi
q=$construccion/quimeral
[[ -x $q ]] || { echo "readme_figures: no quimeral in $construccion (build it first)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "readme_figures: needs GNU time (/usr/bin/time)" >&2; exit 2; }

temporal=$(mktemp -d)
trap 'rm -rf "$temporal"' EXIT

ahora() { echo "$EPOCHREALTIME"; }
mediana() {
  sort -g | awk '{v[NR] = $1} END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
carga() { cut -d' ' -f1-3 /proc/loadavg; }

# figure NAME RUNS COMMAND: RUNS timed runs of COMMAND (a shell line, in a
# scratch folder, $Q the program, $W the worlds' folder), then one for its
# peak memory; one table row.
figura() {
  local nombre=$1 veces=$2 orden=$3 t0 t1
  local dir=$temporal/trabajo
  rm -rf "$dir" && mkdir -p "$dir"
  local tiempos=()
  for ((i = 0; i < veces; i++)); do
    t0=$(ahora)
    (cd "$dir" && Q=$q W=$raiz/bench/worlds E=$raiz/examples bash -c "$orden")
    t1=$(ahora)
    tiempos+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')")
  done
  local m
  m=$(printf '%s\n' "${tiempos[@]}" | mediana)
  (cd "$dir" && Q=$q W=$raiz/bench/worlds E=$raiz/examples \
    /usr/bin/time -f %M -o "$temporal/memoria" bash -c "$orden")
  printf '| %s | %.3f s | %.1f MB | `%s` |\n' "$nombre" "$m" \
    "$(awk '{print $1 / 1024}' <(tail -n 1 "$temporal/memoria"))" "$orden"
}

echo "quimeral: $q"
echo "machine: $(nproc) cores of $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)"
echo "load average at the start: $(carga)"
echo "runs per figure: $corridas (median wall time; peak memory of one more run; output to /dev/null)"
echo
echo "| Figure | Median | Peak memory | Command |"
echo "|---|---|---|---|"
for mundo in medium half large double crowded; do
  figura "\`$mundo.ini\`, every core" "$corridas" "\$Q -s 1 \$W/$mundo.ini >/dev/null"
done
figura '`large.ini` on one core' "$corridas" 'taskset -c 0 $Q -s 1 $W/large.ini >/dev/null'
figura '`medium.ini` on one core' "$corridas" 'taskset -c 0 $Q -s 1 $W/medium.ini >/dev/null'
rejilla='--seed 1 --vary iTotalOrg=500:5000:500 --vary iTolVivoMax=10:100:10 --replicates 30'
for j in "-j 1" "-j 8" ""; do
  figura "experiment, 3,000 runs of \`medium.ini\`, ${j:-every core}" "$corridas" \
    "\$Q $rejilla${j:+ $j} \$W/medium.ini >/dev/null"
done
figura 'the same, with `--aggregate` and `--curves`' "$corridas" \
  "\$Q $rejilla --aggregate a.csv --curves c.csv \$W/medium.ini >/dev/null"
figura 'a million runs of `pequeno.ini`, aggregate and curves (once)' 1 \
  '$Q --seed 1 --vary iTotalOrg=1:1000 --replicates 1000 --aggregate a.csv --curves c.csv $E/pequeno.ini >/dev/null'

if ((python)); then
  echo
  if [[ -d $construccion/python ]]; then
    # Debian's python3, whose numpy and pandas tools/deps.sh installs.
    echo "/usr/bin/python3 bench/python_vs_cli.py --build $construccion --repeats $((corridas * 2 - 1)):"
    /usr/bin/python3 "$raiz/bench/python_vs_cli.py" --build "$construccion" \
      --repeats $((corridas * 2 - 1)) || echo "(bench/python_vs_cli.py failed: Python figures left out)"
  else
    echo "(no Python module in $construccion/python: Python figures left out)"
  fi
fi
echo
echo "load average at the end: $(carga)"
