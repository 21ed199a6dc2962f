#!/bin/sh
# The shipped sweep scripts against one unsharded run: GNU parallel with
# several shards on this machine, and a Slurm array run task by task with
# the array's variables set. Both merged outputs must equal the run's rows,
# and for an experiment the aggregate of the merged rows (--aggregate-rows)
# must equal the unsharded run's --aggregate.
#
#   barrido_repartido.sh QUIMERAL SETTINGS SWEEP_SCRIPTS_DIR
# Exits 77 (skipped) when GNU parallel is not installed.
set -eu
quimeral=$1 settings=$2 scripts=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
bad() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
has_parallel=""
command -v parallel >/dev/null 2>&1 && has_parallel=yes

# Case NAME RUNS QUIMERAL_ARGUMENT...: RUNS rows from one run, then the same
# through both scripts.
shards_case() {
  name=$1 runs=$2
  shift 2
  out=$work/$name
  mkdir -p "$out/slurm"
  "$quimeral" "$@" -j 3 >"$out/whole.csv" 2>/dev/null
  [ "$(wc -l <"$out/whole.csv")" -eq $((runs + 1)) ] || { bad "$name: wrong row count"; return; }
  experiment=""
  if [ "$(head -c 6 "$out/whole.csv")" = "point," ]; then
    experiment=$out/whole-aggregate.csv
    "$quimeral" "$@" --aggregate "$experiment" >/dev/null 2>&1
  fi

  # A Slurm array of 4 tasks numbered from 1, as --array=1-4 gives.
  for task in 1 2 3 4; do
    SLURM_ARRAY_JOB_ID=7 SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_MAX=4 \
      SLURM_ARRAY_TASK_COUNT=4 SLURM_SUBMIT_DIR="$out/slurm" QUIMERAL="$quimeral" \
      sh "$scripts/slurm-array.sh" "$@" 2>/dev/null || bad "$name: Slurm task $task failed"
  done
  sh "$scripts/merge.sh" "$out"/slurm/quimeral-sweep-7 >"$out/slurm.csv" || bad "$name: merge of the Slurm shards"
  same "$name: slurm shards" "$out/slurm.csv"

  [ -n "$has_parallel" ] || return 0
  QUIMERAL="$quimeral" sh "$scripts/parallel.sh" 5 "$@" >"$out/parallel.csv" 2>/dev/null ||
    bad "$name: parallel.sh failed"
  same "$name: parallel shards" "$out/parallel.csv"
}

# Case WHAT MERGED: the rows, and an experiment's aggregate, of the unsharded run.
same() {
  cmp -s "$out/whole.csv" "$2" || bad "$1 differ from the unsharded run"
  [ -n "$experiment" ] || return 0
  "$quimeral" --aggregate-rows "$2" --aggregate "$2.aggregate" 2>/dev/null || bad "$1: --aggregate-rows failed"
  cmp -s "$experiment" "$2.aggregate" || bad "$1: their aggregate differs from the unsharded run's"
}

# Seeds across 2^31, where seeds start to repeat worlds; an experiment whose
# points straddle shards, the same seeds at each, half of them refused (more
# types per species than there are).
shards_case sweep 23 --replicates 23 --seed 2147483640 "$settings"
shards_case experiment 20 --vary iTotalOrg=5,20 --vary iTipMatEsp=3,9 --replicates 5 --seed 2147483645 "$settings"

[ "$failures" -eq 0 ] || exit 1
if [ -z "$has_parallel" ]; then
  echo "GNU parallel not installed: skipped" >&2
  exit 77
fi
echo "sweep scripts: shards merge into the run's rows and aggregate"
