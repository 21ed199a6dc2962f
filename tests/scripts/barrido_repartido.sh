#!/bin/sh
# The shipped sweep scripts against one unsharded sweep: GNU parallel with
# several shards on this machine, and a Slurm array run task by task with
# the array's variables set. Both merged outputs must equal the sweep's.
#
#   barrido_repartido.sh QUIMERAL SETTINGS SWEEP_SCRIPTS_DIR
# Exits 77 (skipped) when GNU parallel is not installed.
set -eu
quimeral=$1 settings=$2 scripts=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=2147483640 count=23  # across 2^31, where seeds start to repeat worlds

"$quimeral" --replicates "$count" --seed "$first" -j 3 "$settings" > "$work/whole.csv" 2>/dev/null
[ "$(wc -l < "$work/whole.csv")" -eq $((count + 1)) ] || { echo "sweep: wrong row count" >&2; exit 1; }

# A Slurm array of 4 tasks numbered from 1, as --array=1-4 gives.
mkdir "$work/slurm"
for task in 1 2 3 4; do
  SLURM_ARRAY_JOB_ID=7 SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_MAX=4 \
    SLURM_ARRAY_TASK_COUNT=4 SLURM_SUBMIT_DIR="$work/slurm" QUIMERAL="$quimeral" \
    sh "$scripts/slurm-array.sh" --replicates "$count" --seed "$first" "$settings" 2>/dev/null
done
sh "$scripts/merge.sh" "$work"/slurm/quimeral-sweep-7 > "$work/slurm.csv"
cmp "$work/whole.csv" "$work/slurm.csv" || { echo "slurm shards differ from the sweep" >&2; exit 1; }

if ! command -v parallel >/dev/null 2>&1; then
  echo "GNU parallel not installed: skipped" >&2
  exit 77
fi
QUIMERAL="$quimeral" sh "$scripts/parallel.sh" 5 --replicates "$count" --seed "$first" "$settings" \
  > "$work/parallel.csv" 2>/dev/null
cmp "$work/whole.csv" "$work/parallel.csv" || { echo "parallel shards differ from the sweep" >&2; exit 1; }
echo "sweep scripts: shards merge into the sweep"
