#!/usr/bin/env bash
# Times the stages of quimeral builds on one world (setup, the first
# survivors line, the other lines): each build runs N times (output to
# /dev/null) with QUIMERAL_TIEMPOS set, the builds taking turns so that a
# busy machine weighs on each alike, and the median wall time of every stage
# is printed, one column per build. The real clock is used, since the stage
# timers read it too: seeding waits for the next second, and each run seeds
# differently, which moves no stage's cost.
#
#   bench/run_stages.sh [-n RUNS] [-t CPUS] WORLD QUIMERAL...
#
#   -n  runs per build (default 9)
#   -t  a CPU list for taskset, e.g. 0 for one core (default: no pinning)
#   WORLD  a name in bench/worlds (medium, half, large) or a settings file
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
raiz=$PWD

corridas=9
cpus=""
while getopts "n:t:h" opcion; do
  case $opcion in
    n) corridas=$OPTARG ;;
    t) cpus=$OPTARG ;;
    *) sed -n '2,14s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if (($# < 2)); then
  sed -n '2,14s/^# \{0,1\}//p' "$0"
  exit 2
fi
mundo=$1
shift
[[ -f $mundo ]] || mundo=$raiz/bench/worlds/$mundo.ini
[[ -f $mundo ]] || { echo "run_stages: no world '$1'" >&2; exit 2; }

temporal=$(mktemp -d)
trap 'rm -rf "$temporal"' EXIT
cp "$mundo" "$temporal/Quimeral.ini"
fijar=()
[[ -z $cpus ]] || fijar=(taskset -c "$cpus")

for ((i = 0; i < corridas; i++)); do
  columna=0
  for binario in "$@"; do
    binario=$(realpath "$binario")
    (cd "$temporal" && QUIMERAL_TIEMPOS=1 "${fijar[@]}" "$binario" 2>&1 >/dev/null | grep '^quimeral: ' | sed "s/^/$columna /")
    columna=$((columna + 1))
  done
done >"$temporal/tiempos"

echo "world: $(basename "$mundo"); runs: $corridas; cpus: ${cpus:-all}; median ms per stage"
c=0
for binario in "$@"; do echo "  build$c: $(realpath "$binario")"; c=$((c + 1)); done
awk -v n=$# '
  { c = $1; e = $3; v[c, e, ++k[c, e]] = $4; if (!(e in visto)) { visto[e] = 1; orden[++m] = e } }
  END {
    printf "%-14s", "stage"; for (c = 0; c < n; c++) printf " %10s", "build" c; printf "\n"
    for (i = 1; i <= m; i++) {
      e = orden[i]; printf "%-14s", e
      for (c = 0; c < n; c++) {
        cnt = k[c, e]; for (j = 1; j <= cnt; j++) a[j] = v[c, e, j]
        for (x = 1; x <= cnt; x++) for (y = x + 1; y <= cnt; y++) if (a[y] < a[x]) { t = a[x]; a[x] = a[y]; a[y] = t }
        med = cnt % 2 ? a[(cnt + 1) / 2] : (a[cnt / 2] + a[cnt / 2 + 1]) / 2
        printf " %10.2f", med
      }
      printf "\n"
    }
  }' "$temporal/tiempos"
