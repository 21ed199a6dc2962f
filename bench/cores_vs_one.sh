#!/usr/bin/env bash
# Every core against one on cheap worlds: the 100,000-run experiment of
# examples/pequeno.ini (1,000 points by 100 seeds), with and without its
# aggregate and curves, and a sweep of seeds, each at -j 1 and at -j N
# pinned to N cores, in alternating runs. Prints each command, the median
# wall and system seconds of each and the ratio of the medians.
#
#   bench/cores_vs_one.sh [BINARY] [RUNS] [CORES]
#     BINARY  the program (build/release/quimeral)
#     RUNS    runs of each command, alternating (9)
#     CORES   N: taskset -c 0-(N-1), -j N (8)
# The machine's load is printed before and after: on a shared machine read
# the figures with it.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/quimeral}
runs=${2:-9}
cores=${3:-8}
world=examples/pequeno.ini

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# One run of "$@": "wall sys" seconds.
once() {
  local t
  t=$(mktemp)
  /usr/bin/time -o "$t" -f '%e %S' "$@" >/dev/null 2>/dev/null
  tail -1 "$t"
  rm -f "$t"
}

compare() {
  local name=$1
  shift
  local one=(taskset -c "0-$((cores - 1))" "$bin" "$@" -j 1)
  local many=(taskset -c "0-$((cores - 1))" "$bin" "$@" -j "$cores")
  local w1=() s1=() wn=() sn=()
  for ((i = 0; i < runs; i++)); do
    read -r w s < <(once "${one[@]}")
    w1+=("$w") s1+=("$s")
    read -r w s < <(once "${many[@]}")
    wn+=("$w") sn+=("$s")
  done
  local mw1 ms1 mwn msn
  mw1=$(printf '%s\n' "${w1[@]}" | median)
  ms1=$(printf '%s\n' "${s1[@]}" | median)
  mwn=$(printf '%s\n' "${wn[@]}" | median)
  msn=$(printf '%s\n' "${sn[@]}" | median)
  echo "$name"
  echo "  ${one[*]}"
  echo "    wall $mw1 s, sys $ms1 s"
  echo "  ${many[*]}"
  echo "    wall $mwn s, sys $msn s"
  awk -v a="$mwn" -v b="$mw1" -v n="$cores" 'BEGIN {printf "  -j %d / -j 1 wall: %.2f\n", n, a / b}'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $runs alternating runs each, medians"
compare "experiment, rows only" --seed 1 --vary iTotalOrg=1:1000 --replicates 100 \
  --no-progress "$world"
compare "experiment, rows, aggregate and curves" --seed 1 --vary iTotalOrg=1:1000 \
  --replicates 100 --aggregate /dev/null --curves /dev/null --no-progress "$world"
compare "sweep of 100,000 seeds" --seed 1 --replicates 100000 --no-progress "$world"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
