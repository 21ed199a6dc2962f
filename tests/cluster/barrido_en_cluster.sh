#!/bin/sh
# The sweep scripts on a real Slurm and a real ssh: tools/cluster.sh starts
# a controller and two compute hosts in network namespaces of their own;
# each case runs as a Slurm job array (sbatch --array of slurm-array.sh) and
# as two sweeps at once with parallel.sh over ssh to both hosts, and every
# merged output must equal the unsharded run's rows (for an experiment, its
# aggregate too), with shards run on both hosts. A job whose tasks all fail
# must leave nothing that merges. The cluster goes down on success, failure,
# timeout and Ctrl-C.
#
#   barrido_en_cluster.sh QUIMERAL SETTINGS SWEEP_SCRIPTS_DIR CLUSTER_SCRIPT
# Exits 77 (skipped) where a cluster cannot run: not root, no network
# namespaces, or the cluster packages missing (tools/deps.sh cluster).
set -eu
PATH=$PATH:/usr/sbin:/sbin  # the daemons, for a PATH without them
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
quimeral=$(absolute "$1") settings=$(absolute "$2") scripts=$(absolute "$3") cluster=$(absolute "$4")

skip() {
  echo "skipped: $*" >&2
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the cluster needs root"
for t in unshare nsenter ip munged slurmctld slurmd sbatch /usr/sbin/sshd ssh rsync parallel; do
  command -v "$t" >/dev/null 2>&1 || skip "$t not found (tools/deps.sh cluster)"
done
unshare --net --uts --mount true 2>/dev/null || skip "no network namespaces here"
probe=qmprobe$$
ip link add "$probe" type bridge 2>/dev/null || skip "no network links can be made here"
ip link del "$probe"

work=$(mktemp -d /tmp/quimeral-cluster-test.XXXXXX)
export QUIMERAL_CLUSTER="$work/cluster"
# GNU parallel keeps a cache in its home (the hosts' home is the cluster's).
export PARALLEL_HOME="$work/parallel"
# A deadline for the whole test, well inside CTest's, so that teardown runs
# even then (a step in progress ends first: each has a minute at most).
sh -c 'sleep 120 & s=$!; trap "kill \$s; exit" TERM; wait "$s"; kill -TERM "$1"' sh $$ &
deadline=$!
teardown() {
  kill "$deadline" 2>/dev/null || true
  "$cluster" down || echo "teardown: cluster.sh down failed" >&2
  rm -rf "$work"
}
trap teardown EXIT
trap 'exit 130' INT
trap 'echo "stopped: past the deadline, or killed" >&2; exit 143' TERM

failures=0
bad() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
on_cluster() { timeout 60 "$cluster" run "$@"; }

# Waits up to 60 s for the Slurm jobs JOB[,JOB...] to leave the queue.
wait_jobs() {
  w_tries=300
  while [ -n "$(on_cluster squeue -h -j "$1" -o %i 2>/dev/null)" ]; do
    w_tries=$((w_tries - 1))
    [ "$w_tries" -gt 0 ] || { bad "jobs $1 still queued after 60 s"; return 1; }
    sleep 0.2
  done
}

# "STATE NODE" for every task of job JOB.
tasks_of() {
  on_cluster scontrol -o show job "$1" |
    sed -n 's/.*JobState=\([A-Z_]*\) .* NodeList=\([^ ]*\) .*/\1 \2/p' | sort
}

# The hosts of a parallel joblog (its second column), one line.
hosts_of() { tail -n +2 "$1" | cut -f2 | sed 's/.* //' | sort -u | tr '\n' ' '; }

# Case NAME QUIMERAL_ARGUMENT...: the rows of one unsharded run against a
# Slurm array of 4 shards (a stepped one, with the program passed as the
# only variable of the job's environment) and two sweeps over ssh at once,
# one reaching the hosts through PARALLEL_SSH, the other through the ssh
# command in its login list.
sweep_case() {
  name=$1
  shift
  out=$work/$name
  mkdir "$out"
  timeout 60 "$quimeral" "$@" >"$out/whole.csv" 2>/dev/null || { bad "$name: unsharded run failed"; return; }
  # An experiment's rows (a point column) also give its aggregate, which the
  # merged rows must give again.
  experiment=""
  if [ "$(head -c 6 "$out/whole.csv")" = "point," ]; then
    experiment=$out/whole-aggregate.csv
    timeout 60 "$quimeral" "$@" --aggregate "$experiment" >/dev/null 2>&1 ||
      { bad "$name: unsharded run with --aggregate failed"; return; }
  fi

  job=$(on_cluster sbatch --parsable --array=0-6:2 --export=QUIMERAL="$quimeral" \
    "$scripts/slurm-array.sh" "$@") || { bad "$name: sbatch failed"; return; }
  # The hosts share their home, where a user's own files must stay as they are.
  echo "a user's own file" >"$QUIMERAL_CLUSTER/home/0.csv"
  logins="2/node1,2/node2"
  ssh_logins="2/ssh -F $QUIMERAL_CLUSTER/ssh/config node1,2/ssh -F $QUIMERAL_CLUSTER/ssh/config node2"
  QUIMERAL=$quimeral PARALLEL="--joblog $out/jobs-1" on_cluster sh "$scripts/parallel.sh" -S "$logins" 4 "$@" \
    >"$out/ssh-1.csv" 2>"$out/ssh-1.err" &
  first=$!
  QUIMERAL=$quimeral PARALLEL="--joblog $out/jobs-2" on_cluster env -u PARALLEL_SSH sh "$scripts/parallel.sh" -S "$ssh_logins" 4 "$@" \
    >"$out/ssh-2.csv" 2>"$out/ssh-2.err" &
  second=$!
  wait "$first" || bad "$name: parallel.sh over PARALLEL_SSH failed: $(cat "$out/ssh-1.err")"
  wait "$second" || bad "$name: parallel.sh over the login list's ssh failed: $(cat "$out/ssh-2.err")"
  [ "$(cat "$QUIMERAL_CLUSTER/home/0.csv" 2>&1)" = "a user's own file" ] ||
    bad "$name: the sweeps over ssh touched a file in the hosts' home"
  for i in 1 2; do
    cmp -s "$out/whole.csv" "$out/ssh-$i.csv" || bad "$name: sweep $i over ssh differs from the unsharded run"
    same_aggregate "$name: sweep $i over ssh" "$out/ssh-$i.csv"
    [ "$(hosts_of "$out/jobs-$i")" = "node1 node2 " ] || bad "$name: sweep $i ran on $(hosts_of "$out/jobs-$i")"
  done

  wait_jobs "$job" || return
  tasks=$(tasks_of "$job")
  [ "$(echo "$tasks" | cut -d' ' -f1 | sort -u)" = COMPLETED ] || bad "$name: Slurm tasks: $tasks"
  [ "$(echo "$tasks" | cut -d' ' -f2 | sort -u | tr '\n' ' ')" = "node1 node2 " ] ||
    bad "$name: Slurm tasks ran on $(echo "$tasks" | cut -d' ' -f2 | tr '\n' ' ')"
  sh "$scripts/merge.sh" "$work/quimeral-sweep-$job" >"$out/slurm.csv" 2>"$out/merge.err" ||
    bad "$name: merge of the Slurm shards: $(cat "$out/merge.err")"
  cmp -s "$out/whole.csv" "$out/slurm.csv" || bad "$name: the Slurm array differs from the unsharded run"
  same_aggregate "$name: the Slurm array" "$out/slurm.csv"
}

# Case WHAT MERGED: for an experiment, the aggregate of the merged rows must
# be the unsharded run's, byte for byte.
same_aggregate() {
  [ -n "$experiment" ] || return 0
  timeout 60 "$quimeral" --aggregate-rows "$2" --aggregate "$2.aggregate" 2>"$2.aggregate.err" ||
    { bad "$1: --aggregate-rows failed: $(cat "$2.aggregate.err")"; return; }
  cmp -s "$experiment" "$2.aggregate" || bad "$1: the aggregate of the merged rows differs from the unsharded run's"
}

cd "$work"
mkdir "a b"
cp "$settings" "a b/it's.ini"
timeout 60 "$cluster" up || { bad "cluster.sh up failed"; exit 1; }
id=$(cat "$QUIMERAL_CLUSTER/id")
holders=$(sed -n 's/^holder-[^ ]* //p' "$QUIMERAL_CLUSTER/pids")

# A job whose environment lacks the program (--export=NONE drops QUIMERAL;
# where quimeral is on the PATH, QUIMERAL names none): every task fails,
# saying so.
export_none=NONE
! command -v quimeral >/dev/null 2>&1 || export_none=QUIMERAL=/no/such/quimeral
failed=$(on_cluster sbatch --parsable --array=0-1 --export=$export_none "$scripts/slurm-array.sh" \
  --replicates 4 --seed 1 "a b/it's.ini") || bad "sbatch of the failing job failed"

# Seeds across 2^31, where the top bit stops reaching the world; then an
# experiment whose points straddle shards, the same seeds at every point,
# and half its points refused (more types per species than there are).
sweep_case seeds --replicates 23 --seed 2147483640 "a b/it's.ini"
sweep_case experiment --vary iTotalOrg=5,20 --vary iTipMatEsp=3,9 --replicates 5 --seed 2147483645 "a b/it's.ini"

# A sweep that fails on one host, and one stopped by a signal, stop their
# shards on every host at once (no shard goes on under a connection that
# outlives the script). Their seed marks their processes; the pattern is
# written so that it does not match the grep that looks for it.
marker=9000001 pattern='900000[1]'
shards_left() { grep -a -l -e "$pattern" /proc/[0-9]*/cmdline 2>/dev/null | wc -l; }
# The marked sweep's quimeral processes (its shards on their hosts).
shards_running() {
  for f in $(grep -a -l -e "$pattern" /proc/[0-9]*/cmdline 2>/dev/null); do
    [ "$(tr '\0' '\n' <"$f" 2>/dev/null | head -n 1)" != "$quimeral" ] || echo
  done | wc -l
}
# Up to 10 s for every shard of the marked sweeps to end.
shards_stop() {
  s_tries=100
  while [ "$(shards_left)" -gt 0 ]; do
    s_tries=$((s_tries - 1))
    [ "$s_tries" -gt 0 ] || { bad "$1: shards still running 10 s after the sweep ended"; return; }
    sleep 0.1
  done
}
long="--replicates 20000000 -j 1 --seed $marker"
printf '#!/bin/sh\n[ "$(hostname)" != node2 ] || { sleep 3; echo "no quimeral here" >&2; exit 127; }\nexec "%s" "$@"\n' \
  "$quimeral" >"$work/node1-only"
chmod +x "$work/node1-only"
# shellcheck disable=SC2086
QUIMERAL=$work/node1-only on_cluster sh "$scripts/parallel.sh" -S 1/node1,1/node2 2 $long "a b/it's.ini" >/dev/null 2>"$work/halt.err" &&
  bad "a sweep with a failing host: status 0"
grep -q "nothing merged" "$work/halt.err" || bad "a sweep with a failing host: $(cat "$work/halt.err")"
shards_stop "a sweep with a failing host"
# shellcheck disable=SC2086
QUIMERAL=$quimeral timeout 60 "$cluster" run sh "$scripts/parallel.sh" -S 2/node1,2/node2 4 $long "a b/it's.ini" >/dev/null 2>"$work/term.err" &
sweep=$!
s_tries=100
while [ "$(shards_running)" -lt 4 ] && [ "$s_tries" -gt 0 ]; do s_tries=$((s_tries - 1)) && sleep 0.1; done
[ "$s_tries" -gt 0 ] || bad "a sweep to stop: its shards did not start: $(cat "$work/term.err")"
kill -TERM "$sweep"
status=0
wait "$sweep" || status=$?
[ "$status" -eq 143 ] || bad "a sweep stopped by SIGTERM: status $status: $(cat "$work/term.err")"
shards_stop "a sweep stopped by SIGTERM"

if wait_jobs "$failed"; then
  [ "$(tasks_of "$failed" | cut -d' ' -f1 | sort -u)" = FAILED ] || bad "failing job: $(tasks_of "$failed")"
  grep -q "QUIMERAL=" "slurm-${failed}_0.log" || bad "failing job: its log does not name QUIMERAL"
  sh "$scripts/merge.sh" "quimeral-sweep-$failed" >"$work/failed.csv" 2>/dev/null && bad "failing job: merged"
  [ ! -s "$work/failed.csv" ] || bad "failing job: merge printed rows"
fi

# Plain ssh on the login host reaches the compute hosts.
[ "$(on_cluster ssh node1 hostname 2>&1)" = node1 ] || bad "ssh node1 on the login host: $(on_cluster ssh node1 hostname 2>&1)"

# The machine as it was: no process, link or folder of the cluster left.
"$cluster" down || bad "cluster.sh down failed"
for p in $holders; do
  case $(ps -o stat= -p "$p") in '' | Z*) ;; *) bad "host process $p left running" ;; esac
done
! ip -o link show | grep -q "qm$id" || bad "links left: $(ip -o link show | grep "qm$id")"
[ ! -e "$QUIMERAL_CLUSTER" ] || bad "cluster state left in $QUIMERAL_CLUSTER"

[ "$failures" -eq 0 ] || exit 1
echo "cluster: Slurm arrays and ssh sweeps merge into the unsharded rows"
