#!/bin/sh
# A sweep as a Slurm job array: each task runs one shard of the runs that
# the quimeral arguments ask for, and the shards of the job go to the folder
# quimeral-sweep-JOBID of the submission folder; merge them afterwards.
#
#   sbatch --array=0-15 examples/sweep/slurm-array.sh QUIMERAL_ARGUMENT...
#   examples/sweep/merge.sh quimeral-sweep-JOBID > sweep.csv
#   sbatch --array=3,7 examples/sweep/slurm-array.sh --rerun quimeral-sweep-JOBID \
#     QUIMERAL_ARGUMENT...       (the same arguments: shards 3 and 7 again)
#
# e.g. sbatch --array=0-15 slurm-array.sh --replicates 3000 --seed 1 medium.ini
#
# The array is a range from 0 or 1, A-B or A-B:STEP (any %LIMIT); its tasks
# are the shards in order. With --rerun FOLDER the task ids are the numbers
# of the shards to run again into FOLDER (those merge.sh names missing). A
# task writes shard-I-of-T.csv and its record shard-I-of-T.sum only when
# quimeral succeeded, so a failed task leaves no shard and merge.sh refuses
# the sweep. Each task uses -j of the CPUs Slurm gives it (--cpus-per-task,
# else the task's CPUs on its node) unless the arguments say -j. QUIMERAL is
# the program (default: quimeral on the task's PATH); with --export=NONE
# give it as sbatch --export=QUIMERAL=/full/path/quimeral.
#SBATCH --job-name=quimeral-sweep
#SBATCH --output=slurm-%A_%a.log
set -eu

fail() {
  echo "slurm-array.sh: $*" >&2
  exit 2
}

rerun=""
if [ "${1:-}" = --rerun ] && [ "$#" -ge 2 ]; then
  rerun=$2
  shift 2
fi
if [ "$#" -eq 0 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_JOB_ID:-}" ]; then
  sed -n '2,21s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi

# Every shard would write the same file: the shards' rows are their output.
for a in "$@"; do
  case $a in
    --output | --output=* | --curves | --curves=* | --plot | --plot=* | --summary | --summary=* | \
      --aggregate | --aggregate=* | --fates | --fates=* | --stats | --stats=* | --map | --map=* | --resume)
      fail "${a%%=*} is not for a sweep in shards: every shard would write that one file (the merged rows are the output: aggregate them with quimeral --aggregate-rows)" ;;
  esac
done

quimeral=${QUIMERAL:-quimeral}
program=$(command -v "$quimeral" 2>/dev/null) || case $quimeral in
  */*) fail "QUIMERAL=$quimeral: no such program on $(hostname) (or it cannot be run there)" ;;
  *) fail "cannot run '$quimeral' on $(hostname): set QUIMERAL to the program's full path (with --export=NONE, as sbatch --export=QUIMERAL=/full/path/quimeral)" ;;
esac

# Every file the run reads, as the program itself tells them: the settings
# file whether named or found in the working folder, --design in either
# form, every file option it reads.
inputs=$("$program" --list-inputs "$@") ||
  fail "$program refuses these arguments (its message is above), so no shard could run"

# A stamp of the sweep: the count of shards, the program, the arguments and
# the content of every file the run reads. A folder holds the shards of one
# stamp only, so no shard of an earlier job with the same number (Slurm
# numbers jobs from 1 again when its state is reset) can stand in for one
# of this job, and a rerun whose inputs changed is refused.
stamp_of() {
  {
    printf '%s\0' "$1"
    cat -- "$program"
    for a in "$@"; do printf '\0%s\0' "$a"; done
    printf '%s\n' "$inputs" | while IFS= read -r f; do
      [ -n "$f" ] || continue
      printf '\0%s\0' "$f"
      [ ! -f "$f" ] || [ ! -r "$f" ] || cat -- "$f"
    done
  } | cksum | tr ' ' -
}

id=$SLURM_ARRAY_TASK_ID
if [ -n "$rerun" ]; then
  [ -f "$rerun/sweep" ] || fail "--rerun $rerun: no sweep there (no file $rerun/sweep; give a folder quimeral-sweep-JOBID)"
  read -r kind total held <"$rerun/sweep" || :
  [ "${kind:-}" = quimeral-sweep ] || fail "$rerun/sweep: not a sweep's record"
  [ "$(stamp_of "$total" "$@")" = "$held" ] ||
    fail "--rerun $rerun: not its sweep's arguments (or its program, or a file it reads, changed since: $program --list-inputs ARGUMENTS names them); see $rerun/sweep"
  [ "$id" -lt "$total" ] || fail "--rerun $rerun: task $id is no shard of its $total (the ids are the shards' numbers)"
  index=$id out=$rerun
else
  min=$SLURM_ARRAY_TASK_MIN max=$SLURM_ARRAY_TASK_MAX
  step=${SLURM_ARRAY_TASK_STEP:-1} total=$SLURM_ARRAY_TASK_COUNT
  # A list of ids (--array=0,1,5,7) says nothing of which task is which
  # shard, nor does a range that starts further on (--array=3 is one task).
  if [ $(((max - min) / step + 1)) -ne "$total" ] || [ $(((id - min) % step)) -ne 0 ]; then
    fail "the array must be a range, --array=A-B or A-B:STEP, not a list (tasks $min to $max, $total of them); to run some shards again, --rerun quimeral-sweep-JOBID"
  fi
  [ "$min" -le 1 ] ||
    fail "the array starts at task $min: a sweep's starts at 0 or 1; to run some shards of a sweep again, --rerun quimeral-sweep-JOBID"
  index=$(((id - min) / step))
  out=${SLURM_SUBMIT_DIR:-.}/quimeral-sweep-$SLURM_ARRAY_JOB_ID
fi
stamp=$(stamp_of "$total" "$@")

# The folder is this sweep's: made with its record, or an earlier sweep's
# (of the same job number) moved aside, whole, under its stamp.
claim() {
  for try in 1 2 3; do
    mkdir -p "$out"
    if [ ! -e "$out/sweep" ]; then
      {
        echo "quimeral-sweep $total $stamp"
        for a in "$@"; do printf '%s\n' "$a"; done
      } >"$out/.sweep.$$"
      ln "$out/.sweep.$$" "$out/sweep" 2>/dev/null || :
      rm -f "$out/.sweep.$$"
    fi
    read -r kind count held <"$out/sweep" || :
    case ${held:-} in '' | *[!0-9-]*) held=unknown ;; esac
    [ "${kind:-}/${count:-}/${held:-}" != "quimeral-sweep/$total/$stamp" ] || return 0
    aside=$out.earlier-${held:-unknown}
    if mv -T "$out" "$aside" 2>/dev/null; then
      echo "slurm-array.sh: $out held another sweep's shards (an earlier job of number $SLURM_ARRAY_JOB_ID): moved to $aside" >&2
    fi
  done
  fail "$out holds another sweep's shards and cannot be moved aside (to $aside): move it away and submit again"
}
[ -n "$rerun" ] || claim "$@"

cpus=${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-}}
for a in "$@"; do
  case $a in --jobs | --jobs=*) cpus="" ;; --*) ;; -*j*) cpus="" ;; esac  # -j4, -qj4
done

name=shard-$index-of-$total
part=$out/.$name.csv.${SLURM_JOB_ID:-$$}
trap 'rm -f "$part" "$part.sum"' EXIT
trap 'exit 143' INT TERM  # scancel: the cut shard goes too
"$program" "$@" --shard "$index/$total" ${cpus:+-j "$cpus"} >"$part"
# The record first: a shard without one is refused, never a short one taken.
echo "quimeral-shard $index $total $(($(wc -l <"$part") - 1)) $stamp" >"$part.sum"
mv "$part.sum" "$out/$name.sum"
mv "$part" "$out/$name.csv"
