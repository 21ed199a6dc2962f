#!/bin/sh
# A sweep as a Slurm job array: each task runs one shard of the runs that
# the quimeral arguments ask for, and the shards of the job go to the folder
# quimeral-sweep-JOBID of the submission folder; merge them afterwards.
#
#   sbatch --array=0-15 examples/sweep/slurm-array.sh QUIMERAL_ARGUMENT...
#   examples/sweep/merge.sh quimeral-sweep-JOBID > sweep.csv
#
# e.g. sbatch --array=0-15 slurm-array.sh --replicates 3000 --seed 1 medium.ini
#
# The array is a range, A-B or A-B:STEP (any %LIMIT); its tasks are the
# shards in order. A task writes shard-I-of-T.csv only when quimeral
# succeeded, so a failed task leaves no shard and merge.sh refuses the sweep.
# Each task uses -j of the CPUs Slurm gives it (--cpus-per-task, else the
# task's CPUs on its node) unless the arguments say -j. QUIMERAL is the
# program (default: quimeral on the task's PATH); with --export=NONE give
# it as sbatch --export=QUIMERAL=/full/path/quimeral.
#SBATCH --job-name=quimeral-sweep
#SBATCH --output=slurm-%A_%a.log
set -eu

fail() {
  echo "slurm-array.sh: $*" >&2
  exit 2
}

if [ "$#" -eq 0 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_JOB_ID:-}" ]; then
  sed -n '2,17s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
id=$SLURM_ARRAY_TASK_ID min=$SLURM_ARRAY_TASK_MIN max=$SLURM_ARRAY_TASK_MAX
step=${SLURM_ARRAY_TASK_STEP:-1} total=$SLURM_ARRAY_TASK_COUNT
# A list of ids (--array=0,1,5,7) says nothing of which task is which shard.
if [ $(((max - min) / step + 1)) -ne "$total" ] || [ $(((id - min) % step)) -ne 0 ]; then
  fail "the array must be a range, --array=A-B or A-B:STEP, not a list (tasks $min to $max, $total of them)"
fi
index=$(((id - min) / step))

quimeral=${QUIMERAL:-quimeral}
command -v "$quimeral" >/dev/null 2>&1 ||
  fail "cannot run '$quimeral' on $(hostname): set QUIMERAL to the program's full path (with --export=NONE, as sbatch --export=QUIMERAL=/full/path/quimeral)"

cpus=${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-}}
for a in "$@"; do
  case $a in -j* | --jobs | --jobs=*) cpus="" ;; esac
done

out=${SLURM_SUBMIT_DIR:-.}/quimeral-sweep-$SLURM_ARRAY_JOB_ID
mkdir -p "$out"
part=$out/.shard-$index-of-$total.csv.${SLURM_JOB_ID:-$$}
trap 'rm -f "$part"' EXIT
trap 'exit 143' INT TERM  # scancel: the cut shard goes too
"$quimeral" "$@" --shard "$index/$total" ${cpus:+-j "$cpus"} >"$part"
mv "$part" "$out/shard-$index-of-$total.csv"
