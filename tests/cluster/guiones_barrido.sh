#!/bin/sh
# The sweep scripts' own logic, on this machine: merge.sh against shards
# that are not a whole sweep, slurm-array.sh under the variables Slurm sets
# for ranges, steps, lists and failed tasks, and parallel.sh with awkward
# paths, copies without run bits and a parallel that fails.
#
#   guiones_barrido.sh QUIMERAL SETTINGS SWEEP_SCRIPTS_DIR
# Exits 77 (skipped) after the rest when GNU parallel is not installed.
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
quimeral=$(absolute "$1") settings=$(absolute "$2") scripts=$(cd "$3" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

bad() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Case NAME: CMD... must fail, print nothing on standard output, and say TEXT.
refused() {
  r_name=$1 r_text=$2
  shift 2
  if "$@" >"$work/out" 2>"$work/err"; then
    bad "$r_name: accepted"
  elif [ -s "$work/out" ]; then
    bad "$r_name: printed on standard output: $(head -c 200 "$work/out")"
  elif ! grep -qF -- "$r_text" "$work/err"; then
    bad "$r_name: no '$r_text' in: $(cat "$work/err")"
  fi
}

# Case NAME: FILE must hold the rows of the whole sweep WHOLE.
same() {
  cmp -s "$3" "$2" || bad "$1: rows differ from the whole sweep"
}

first=10 count=7
args="--replicates $count --seed $first"
# shellcheck disable=SC2086
"$quimeral" $args "$settings" >"$work/whole.csv"

# A Slurm task as slurm-array.sh sees it: JOB ID MIN MAX STEP COUNT, then
# the quimeral arguments.
task() {
  t_job=$1 t_id=$2 t_min=$3 t_max=$4 t_step=$5 t_count=$6
  shift 6
  SLURM_ARRAY_JOB_ID=$t_job SLURM_JOB_ID=$t_job$t_id SLURM_ARRAY_TASK_ID=$t_id \
    SLURM_ARRAY_TASK_MIN=$t_min SLURM_ARRAY_TASK_MAX=$t_max SLURM_ARRAY_TASK_STEP=$t_step \
    SLURM_ARRAY_TASK_COUNT=$t_count SLURM_SUBMIT_DIR="$work/submit" \
    sh "$scripts/slurm-array.sh" "$@"
}
mkdir "$work/submit"
export QUIMERAL="$quimeral"

# --- Slurm arrays -----------------------------------------------------------
# A stepped array, --array=0-6:2: tasks 0, 2, 4, 6 are shards 0 to 3.
for t in 0 2 4 6; do
  # shellcheck disable=SC2086
  task 1 "$t" 0 6 2 4 $args "$settings" 2>/dev/null || bad "stepped array: task $t failed"
done
sh "$scripts/merge.sh" "$work/submit/quimeral-sweep-1" >"$work/stepped.csv" 2>"$work/err" ||
  bad "stepped array: $(cat "$work/err")"
same "stepped array" "$work/stepped.csv" "$work/whole.csv"

# A second, smaller array from the same folder merges alone.
for t in 1 2; do
  # shellcheck disable=SC2086
  task 2 "$t" 1 2 1 2 $args "$settings" 2>/dev/null || bad "second array: task $t failed"
done
sh "$scripts/merge.sh" "$work/submit/quimeral-sweep-2" >"$work/second.csv" 2>"$work/err" ||
  bad "second array: $(cat "$work/err")"
same "second array after a first" "$work/second.csv" "$work/whole.csv"

# shellcheck disable=SC2086
refused "listed array" "--array=A-B" task 3 5 0 7 1 4 $args "$settings"
[ ! -e "$work/submit/quimeral-sweep-3" ] || [ -z "$(ls -A "$work/submit/quimeral-sweep-3")" ] ||
  bad "listed array: left files behind"

# A failed task leaves no shard, so its sweep cannot be merged.
for t in 0 1; do
  # shellcheck disable=SC2086
  task 4 "$t" 0 1 1 2 $args "$work/no-such.ini" 2>/dev/null && bad "failed task: status 0"
done
[ -z "$(ls "$work/submit/quimeral-sweep-4" | grep -v '^sweep$')" ] ||
  bad "failed task: left $(ls -A "$work/submit/quimeral-sweep-4")"
# shellcheck disable=SC2086
task 4 0 0 1 1 2 $args "$settings" 2>/dev/null || bad "failed task: its good twin failed"
refused "one of two tasks failed" "missing" sh "$scripts/merge.sh" "$work/submit/quimeral-sweep-4"

# shellcheck disable=SC2086
QUIMERAL=no-such-quimeral refused "program not found" "--export=QUIMERAL=" task 5 0 0 0 1 1 $args "$settings"
# shellcheck disable=SC2086
QUIMERAL=$work/no/quimeral refused "program not found at its full path" "QUIMERAL=$work/no/quimeral: no such program" \
  task 5 0 0 0 1 1 $args "$settings"
# Files every shard would write at once.
for o in --output=rows.csv "--curves c.csv" "--plot p.svg" "--summary s.json"; do
  # shellcheck disable=SC2086
  refused "slurm-array.sh $o" "${o%%[= ]*} is not for a sweep in shards" task 5 0 0 0 1 1 $args $o "$settings"
done

# Slurm numbers jobs from 1 again once its state is reset: a new job 8 of
# other arguments must not take the shards of an old job 8 for its own.
for t in 0 1; do
  # shellcheck disable=SC2086
  task 8 "$t" 0 1 1 2 --replicates 5 --seed 1 "$settings" 2>/dev/null || bad "old job 8: task $t failed"
done
# shellcheck disable=SC2086
task 8 0 0 1 1 2 $args "$settings" 2>"$work/err" || bad "new job 8: task 0 failed: $(cat "$work/err")"
grep -qF "moved to $work/submit/quimeral-sweep-8.earlier-" "$work/err" || bad "new job 8: no word of the old folder: $(cat "$work/err")"
refused "a reused job number, one task run" "missing: 1 of 2" sh "$scripts/merge.sh" "$work/submit/quimeral-sweep-8"
# shellcheck disable=SC2086
task 8 1 0 1 1 2 $args "$settings" 2>/dev/null || bad "new job 8: task 1 failed"
sh "$scripts/merge.sh" "$work/submit/quimeral-sweep-8" >"$work/reused.csv" 2>"$work/err" ||
  bad "reused job number: $(cat "$work/err")"
same "a reused job number" "$work/reused.csv" "$work/whole.csv"
sh "$scripts/merge.sh" "$work/submit"/quimeral-sweep-8.earlier-* >"$work/old.csv" 2>/dev/null &&
  [ "$(wc -l <"$work/old.csv")" -eq 6 ] || bad "reused job number: the old job's shards were not kept whole"

# Shards run again: 17 runs in 16 shards, 15 and 3 lost; --rerun of the
# folder runs them again with the same arguments, and only with them.
"$quimeral" --replicates 17 --seed 4 "$settings" >"$work/seventeen.csv"
for t in $(seq 0 15); do
  task 9 "$t" 0 15 1 16 --replicates 17 --seed 4 "$settings" 2>/dev/null || bad "17 in 16: task $t failed"
done
sweep9=$work/submit/quimeral-sweep-9
# A shard cut at a row boundary, where 17 runs look like 16 of one row each.
sed '$d' "$sweep9/shard-15-of-16.csv" >"$work/x" && mv "$work/x" "$sweep9/shard-15-of-16.csv"
refused "a shard one row short, cut at a row boundary" "1 rows, but its task wrote 2" sh "$scripts/merge.sh" "$sweep9"
rm "$sweep9/shard-15-of-16.csv" "$sweep9/shard-3-of-16.csv"
refused "two shards lost" "missing: 3 15 of 16" sh "$scripts/merge.sh" "$sweep9"
# A rerun's ids are the shards' numbers; a task of one id alone is no sweep.
refused "one task, as for a rerun, without --rerun" "--rerun" task 10 3 3 3 1 1 --replicates 17 --seed 4 "$settings"
refused "a rerun of other arguments" "not its sweep's arguments" \
  task 11 3 3 15 12 2 --rerun "$sweep9" --replicates 17 --seed 5 "$settings"
for t in 3 15; do
  task 11 "$t" 3 15 12 2 --rerun "$sweep9" --replicates 17 --seed 4 "$settings" 2>"$work/err" ||
    bad "rerun: task $t failed: $(cat "$work/err")"
done
sh "$scripts/merge.sh" "$sweep9" >"$work/rerun.csv" 2>"$work/err" || bad "rerun: $(cat "$work/err")"
same "shards run again" "$work/rerun.csv" "$work/seventeen.csv"

# The stamp holds every file the run reads, named or not: the settings file
# found in the working folder, and --design=FILE. A rerun after either
# changed is refused, and shards of two sweeps that differ only there do
# not merge.
mkdir "$work/implicit"
cp "$settings" "$work/implicit/Quimeral.ini"
printf 'iTotalOrg\n5\n6\n' >"$work/implicit/d.csv"
for t in 0 1; do
  (cd "$work/implicit" && task 12 "$t" 0 1 1 2 --replicates 3 --seed 1 2>/dev/null) ||
    bad "implicit settings: task $t failed"
  (cd "$work/implicit" && task 13 "$t" 0 1 1 2 --design=d.csv --replicates 3 --seed 1 2>/dev/null) ||
    bad "--design=FILE: task $t failed"
done
printf 'iTotalOrg\n5\n7\n' >"$work/implicit/d.csv"
(cd "$work/implicit" && refused "a rerun after --design=FILE changed" "not its sweep's arguments" \
  task 14 1 1 1 1 1 --rerun "$work/submit/quimeral-sweep-13" --design=d.csv --replicates 3 --seed 1)
echo 'iTotalOrg = 6;' >>"$work/implicit/Quimeral.ini"
(cd "$work/implicit" && refused "a rerun after the implicit settings file changed" "not its sweep's arguments" \
  task 14 1 1 1 1 1 --rerun "$work/submit/quimeral-sweep-12" --replicates 3 --seed 1)
for t in 0 1; do
  (cd "$work/implicit" && task 15 "$t" 0 1 1 2 --replicates 3 --seed 1 2>/dev/null) ||
    bad "implicit settings changed: task $t failed"
done
cp "$work/submit/quimeral-sweep-12/shard-1-of-2.csv" "$work/submit/quimeral-sweep-12/shard-1-of-2.sum" \
  "$work/submit/quimeral-sweep-15/"
refused "shards of two settings files of one name" "of another sweep than shard 0" \
  sh "$scripts/merge.sh" "$work/submit/quimeral-sweep-15"

# Threads: -j of the task's CPUs, never twice.
printf '#!/bin/sh\necho "$@" >"%s/args"\nexec "%s" "$@"\n' "$work" "$quimeral" >"$work/recorder"
chmod +x "$work/recorder"
# Each case: the task's CPU variables | the -j of the arguments | the -j run.
for c in "SLURM_CPUS_PER_TASK=2 SLURM_CPUS_ON_NODE=8||-j 2" "SLURM_CPUS_ON_NODE=3||-j 3" \
  "SLURM_CPUS_ON_NODE=3|-j1|-j1" "SLURM_CPUS_PER_TASK=2|-qj1|-qj1" "SLURM_CPUS_PER_TASK=2|--jobs=1|-j"; do
  vars=${c%%|*} given=${c#*|} want=${c##*|}
  given=${given%|*}
  # shellcheck disable=SC2086,SC2163
  (export $vars && QUIMERAL=$work/recorder task 6 0 0 0 1 1 $given --replicates 2 --seed 1 "$settings") \
    2>/dev/null || bad "threads ($vars $given): task failed"
  [ "$(grep -o -- '-q\{0,1\}j *[0-9]*' "$work/args" | tr '\n' ' ')" = "$want " ] ||
    bad "threads ($vars $given): ran with $(cat "$work/args")"
done

# --- merge.sh refuses what is not one whole sweep ---------------------------
good=$work/good
mkdir "$good"
for i in 0 1 2; do
  # shellcheck disable=SC2086
  "$quimeral" $args --shard "$i/3" "$settings" >"$good/shard-$i-of-3.csv"
done
sh "$scripts/merge.sh" "$good" >"$work/merged.csv" 2>"$work/err" || bad "merge of a folder: $(cat "$work/err")"
same "merge of a folder" "$work/merged.csv" "$work/whole.csv"

# More shards than runs: some shards hold no row.
mkdir "$work/few"
for i in 0 1 2 3; do "$quimeral" --replicates 2 --seed "$first" --shard "$i/4" "$settings" >"$work/few/shard-$i-of-4.csv"; done
"$quimeral" --replicates 2 --seed "$first" "$settings" >"$work/few.csv"
sh "$scripts/merge.sh" "$work/few" >"$work/merged.csv" 2>"$work/err" || bad "shards of no rows: $(cat "$work/err")"
same "shards of no rows" "$work/merged.csv" "$work/few.csv"

# Case NAME TEXT EDIT: a copy of the good shards, changed by the shell
# command EDIT run in it, must be refused saying TEXT.
variant() {
  rm -rf "$work/v" && cp -r "$good" "$work/v"
  (cd "$work/v" && eval "$3")
  refused "$1" "$2" sh "$scripts/merge.sh" "$work/v"
}
variant "a shard missing" "missing: 1 of 3" "rm shard-1-of-3.csv"
variant "the last shard missing" "missing: 2 of 3" "rm shard-2-of-3.csv"
variant "leftovers of a sweep in 2 shards" "different sweeps" "cp shard-0-of-3.csv shard-1-of-2.csv"
! grep -q missing "$work/err" || bad "shards of two sizes: called missing: $(cat "$work/err")"
variant "a seed that is no number" "not a number: 12x" "sed '2s/^12,/12x,/' shard-1-of-3.csv >x && mv x shard-1-of-3.csv"
# A name claiming a hundred million shards is answered at once.
variant "a stray shard of a huge sweep" "missing: 1 2 3 4 5 6 7 8 9 10 ... of 100000000" \
  "rm shard-*.csv && : >shard-0-of-100000000.csv"
variant "an index past the total" "cannot be" "mv shard-2-of-3.csv shard-3-of-3.csv"
variant "an empty shard" "empty" ": >shard-1-of-3.csv"
variant "a cut row" "cut row (no newline at its end): dropped" "head -c -3 shard-2-of-3.csv >x && mv x shard-2-of-3.csv"
variant "a lost row" "seeds missing" "sed '\$d' shard-1-of-3.csv >x && mv x shard-1-of-3.csv"
variant "shards of sweeps whose seeds abut" "share of 7 runs" "
  '$quimeral' --replicates 9 --seed 10 --shard 0/3 '$settings' >shard-0-of-3.csv &&
  '$quimeral' --replicates 2 --seed 13 '$settings' >shard-1-of-3.csv &&
  '$quimeral' --replicates 2 --seed 15 '$settings' >shard-2-of-3.csv"
variant "seeds twice" "twice" "sed -n '1p;\$p' shard-0-of-3.csv >x && cat x shard-1-of-3.csv >y &&
  sed 1d y >z && { head -n 1 y; tail -n 1 x; cat z; } >shard-1-of-3.csv"
variant "another sweep's shard" "seeds missing" "'$quimeral' --replicates $count --seed 100 --shard 1/3 \
  '$settings' >shard-1-of-3.csv"
variant "another header" "another header" "sed '1s/seed/semilla/' shard-2-of-3.csv >x && mv x shard-2-of-3.csv"
variant "a short row" "fields" "sed '2s/,[^,]*\$//' shard-0-of-3.csv >x && mv x shard-0-of-3.csv"
# Folders and temporary folders whose names hold a space, a quote, a newline.
odd="$work/it's a
folder"
mkdir "$odd" && cp "$good"/* "$odd/"
TMPDIR=$odd sh "$scripts/merge.sh" "$odd" >"$work/merged.csv" 2>"$work/err" || bad "odd folder: $(cat "$work/err")"
same "a folder of an odd name" "$work/merged.csv" "$work/whole.csv"
: >"$odd/shard-1-of-3.csv"
refused "an empty shard in an odd folder" "$odd/shard-1-of-3.csv is empty" sh "$scripts/merge.sh" "$odd"
# Many shards: one row each, made directly.
mkdir "$work/many"
awk -v d="$work/many" 'BEGIN { for (i = 0; i < 100000; ++i) { f = d "/shard-" i "-of-100000.csv"
  print "seed,x" >f; print i + 5 ",a" >f; close(f) } }'
awk 'BEGIN { print "seed,x"; for (i = 0; i < 100000; ++i) print i + 5 ",a" }' >"$work/many.csv"
timeout 60 sh "$scripts/merge.sh" "$work/many" >"$work/merged.csv" 2>"$work/err" || bad "100000 shards: $(cat "$work/err")"
same "100000 shards" "$work/merged.csv" "$work/many.csv"
rm -rf "$work/many"
mkdir "$work/other" && cp "$good/shard-1-of-3.csv" "$work/other/"
refused "shards of two folders" "different sweeps" \
  sh "$scripts/merge.sh" "$good/shard-0-of-3.csv" "$work/other/shard-1-of-3.csv" "$good/shard-2-of-3.csv"
refused "a shard given twice" "twice" \
  sh "$scripts/merge.sh" "$good/shard-0-of-3.csv" "$good/shard-1-of-3.csv" "$good/shard-1-of-3.csv" \
  "$good/shard-2-of-3.csv"
refused "a file not named as a shard" "not a shard" sh "$scripts/merge.sh" "$work/whole.csv"

# Rows with a point column: shards kept in their order (seeds go 9, 10 at
# every point), every point with the same seeds.
mkdir "$work/points"
printf 'point,iTotalOrg,seed,status\n0,5,9,ok\n0,5,10,ok\n1,6,9,ok\n' >"$work/points/shard-0-of-2.csv"
printf 'point,iTotalOrg,seed,status\n1,6,10,ok\n2,7,9,refused\n2,7,10,refused\n' >"$work/points/shard-1-of-2.csv"
{ cat "$work/points/shard-0-of-2.csv" && tail -n +2 "$work/points/shard-1-of-2.csv"; } >"$work/points.csv"
sh "$scripts/merge.sh" "$work/points" >"$work/merged.csv" 2>"$work/err" || bad "points: $(cat "$work/err")"
same "rows of points" "$work/merged.csv" "$work/points.csv"
printf 'point,iTotalOrg,seed,status\n0,5,9,ok\n0,5,10,ok\n' >"$work/points/shard-0-of-2.csv"
printf 'point,iTotalOrg,seed,status\n1,6,9,ok\n2,7,9,ok\n2,7,10,ok\n' >"$work/points/shard-1-of-2.csv"
refused "a point short of a seed" "seeds" sh "$scripts/merge.sh" "$work/points"
# The rows of points 1 and 2 of four, cut again into two shards.
printf 'point,iTotalOrg,seed,status\n1,6,9,ok\n1,6,10,ok\n' >"$work/points/shard-0-of-2.csv"
printf 'point,iTotalOrg,seed,status\n2,7,9,ok\n2,7,10,ok\n' >"$work/points/shard-1-of-2.csv"
refused "the first and last points dropped" "start at point 1, not 0" sh "$scripts/merge.sh" "$work/points"

# An experiment's own shards, its points straddling them and half of them
# refused: they merge; a shard of another design, with the same seeds and
# points, is refused where a point's settings change.
design="--vary iTipMatEsp=3,9 --replicates 5 --seed 2147483645"
mkdir "$work/experiment" "$work/designs"
for i in 0 1 2; do
  # shellcheck disable=SC2086
  "$quimeral" --vary iTotalOrg=5,20 $design --shard "$i/3" "$settings" >"$work/experiment/shard-$i-of-3.csv" 2>/dev/null
done
# shellcheck disable=SC2086
"$quimeral" --vary iTotalOrg=5,20 $design "$settings" >"$work/experiment.csv" 2>/dev/null
sh "$scripts/merge.sh" "$work/experiment" >"$work/merged.csv" 2>"$work/err" || bad "experiment: $(cat "$work/err")"
same "an experiment with refused points" "$work/merged.csv" "$work/experiment.csv"
cp "$work/experiment/shard-0-of-3.csv" "$work/experiment/shard-1-of-3.csv" "$work/designs/"
# shellcheck disable=SC2086
"$quimeral" --vary iTotalOrg=5,30 $design --shard 2/3 "$settings" >"$work/designs/shard-2-of-3.csv" 2>/dev/null
refused "shards of two designs" "other designs" sh "$scripts/merge.sh" "$work/designs"

# One seed rule: rows whose point 1 lost or gained a replicate, or holds a
# seed not its own, are refused by merge.sh and by quimeral's readers of
# rows alike, each naming point 1 (seeds 3 to 6 at every point, point 0's).
mkdir "$work/seeds"
"$quimeral" --vary iTotalOrg=5,20 --replicates 4 --seed 3 "$settings" >"$work/seeds.csv" 2>/dev/null
seeds() {
  (cd "$work/seeds" && eval "$2" <"$work/seeds.csv" >shard-0-of-1.csv)
  refused "$1, merged" "point 1" sh "$scripts/merge.sh" "$work/seeds"
  refused "$1, aggregated" "point 1" "$quimeral" --aggregate-rows "$work/seeds/shard-0-of-1.csv"
}
seeds "a deleted row" "sed 7d"
seeds "a cut last row" "head -c -3"
seeds "5 seeds of 4" "awk -F, -v OFS=, '{ print } NR == 9 { \$3 = 7; print }'"
seeds "a relabelled seed" "awk -F, -v OFS=, 'NR == 7 { \$3 = 9 } { print }'"

# --- parallel.sh ------------------------------------------------------------
if ! command -v parallel >/dev/null 2>&1; then
  [ "$failures" -eq 0 ] || exit 1
  echo "GNU parallel not installed: parallel.sh skipped" >&2
  exit 77
fi
# Copies without run bits, as an install may leave them, and a settings
# path with a space and a quote.
mkdir "$work/copy" "$work/a b"
cp "$scripts/merge.sh" "$scripts/parallel.sh" "$work/copy/" && chmod 644 "$work/copy/"*
cp "$settings" "$work/a b/it's.ini"
(cd "$work" && sh copy/parallel.sh 3 --replicates "$count" --seed "$first" "a b/it's.ini" \
  >"$work/parallel.csv" 2>"$work/err") || bad "parallel.sh: $(cat "$work/err")"
same "parallel.sh, awkward path, no run bits" "$work/parallel.csv" "$work/whole.csv"
# An argument that ends in a newline, a temporary folder of an odd name, and
# GNU parallel's own relative paths, which are the caller's.
cp "$settings" "$work/a b/ends in a newline
"
mkdir "$work/caller"
(cd "$work/caller" && TMPDIR=$odd PARALLEL="--joblog jobs.tsv" sh "$scripts/parallel.sh" 3 \
  --replicates "$count" --seed "$first" "../a b/ends in a newline
" >"$work/parallel.csv" 2>"$work/err") || bad "parallel.sh, odd names: $(cat "$work/err")"
same "parallel.sh, odd names" "$work/parallel.csv" "$work/whole.csv"
[ "$(tail -n +2 "$work/caller/jobs.tsv" 2>/dev/null | wc -l)" -eq 3 ] || bad "parallel.sh: no joblog in the caller's folder"
for o in "--output rows.csv" --aggregate=agg.csv "--fates f.csv"; do
  # shellcheck disable=SC2086
  refused "parallel.sh $o" "${o%%[= ]*} is not for a sweep in shards" sh "$scripts/parallel.sh" 2 $args $o "$settings"
done
# This machine named in the login list: no working folder to bring rows back from.
# shellcheck disable=SC2086
sh "$scripts/parallel.sh" -S 2/: 3 $args "$settings" >"$work/local.csv" 2>"$work/err" ||
  bad "parallel.sh -S 2/: $(cat "$work/err")"
same "parallel.sh -S 2/:" "$work/local.csv" "$work/whole.csv"
# shellcheck disable=SC2086
PARALLEL=--no-such-option refused "parallel fails" "nothing merged" sh "$scripts/parallel.sh" 3 $args "$settings"
# shellcheck disable=SC2086
refused "a shard fails" "nothing merged" sh "$scripts/parallel.sh" 3 $args "$work/no-such.ini"
# Without rsync, which brings shards back from other hosts.
mkdir "$work/bin"
ln -s /usr/bin/* /bin/* "$work/bin/" 2>/dev/null || :  # /bin may be /usr/bin
rm -f "$work/bin/rsync"
# shellcheck disable=SC2086
PATH=$work/bin PARALLEL_SSH=false refused "no rsync" "rsync" sh "$scripts/parallel.sh" -S 1/nohost 3 $args "$settings"

[ "$failures" -eq 0 ] || exit 1
echo "sweep scripts: every case as expected"
