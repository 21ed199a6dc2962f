#!/bin/sh
# A sweep as a Slurm job array: each task runs one shard of the seeds and
# writes its rows to shard-TASK.csv in the submission folder; merge them
# afterwards with examples/sweep/merge.sh shard-*.csv > sweep.csv.
#
#   sbatch --array=0-15 examples/sweep/slurm-array.sh SETTINGS FIRST_SEED COUNT
#
# Each task uses the cores Slurm gives it (SLURM_CPUS_PER_TASK, else all).
#SBATCH --job-name=quimeral-sweep
#SBATCH --output=slurm-%A_%a.log
set -eu
if [ "$#" -lt 3 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
  echo "usage: sbatch --array=0-N slurm-array.sh SETTINGS FIRST_SEED COUNT" >&2
  exit 2
fi
settings=$1 first=$2 count=$3
quimeral=${QUIMERAL:-quimeral}
# Task ids of an array need not start at 0 (--array=1-16): count from the first.
index=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
jobs=${SLURM_CPUS_PER_TASK:+-j $SLURM_CPUS_PER_TASK}
# shellcheck disable=SC2086
"$quimeral" --replicates "$count" --seed "$first" --shard "$index/$SLURM_ARRAY_TASK_COUNT" \
  $jobs "$settings" > "${SLURM_SUBMIT_DIR:-.}/shard-$index.csv"
