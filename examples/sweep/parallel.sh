#!/bin/sh
# A sweep cut into shards run by GNU parallel, on this machine or across
# hosts, then merged into the rows of the whole sweep on standard output.
#
#   examples/sweep/parallel.sh [-S SSHLOGINS] SHARDS QUIMERAL_ARGUMENT...
#
# e.g. parallel.sh -S 8/node1,8/node2 16 --replicates 3000 --seed 1 medium.ini
#
# SSHLOGINS is GNU parallel's --sshlogin list (":" is this machine). Every
# host needs quimeral on its PATH (or QUIMERAL, the program's full path, the
# same on every host), rsync, and the files the arguments name at the same
# path as here: each shard runs in this folder's path on its host, and its
# rows come back by rsync from a working folder of its own on that host.
# ssh options go in ~/.ssh/config or PARALLEL_SSH (e.g. "ssh -F my_config").
# Every shard uses all the cores of its host unless the arguments say -j.
# Only the merged rows reach standard output; any failed shard fails the
# sweep (status 1) and nothing is merged. A failed or stopped sweep (INT,
# TERM, HUP) stops its shards on every host before it exits. Options that
# write files (--output, --curves, ...) are refused: every shard would
# write the same one.
set -eu

fail() {
  echo "parallel.sh: $1" >&2
  exit "${2:-2}"
}

logins=""
if [ "${1:-}" = "-S" ] && [ "$#" -ge 2 ]; then
  logins=$2
  shift 2
fi
case ${1:-} in
  '' | *[!0-9]* | 0) sed -n '2,20s/^# \{0,1\}//p' "$0" >&2 && exit 2 ;;
esac
shards=$1
shift
[ "$#" -gt 0 ] || fail "no quimeral arguments after SHARDS (say --replicates K at least)"
command -v parallel >/dev/null 2>&1 || fail "GNU parallel not found (Debian package parallel)"
[ -z "$logins" ] || command -v rsync >/dev/null 2>&1 ||
  fail "rsync not found: GNU parallel brings the shards back with it (Debian package rsync, here and on every host)"

# Every shard would write the same file: the shards' rows are their output.
for a in "$@"; do
  case $a in
    --output | --output=* | --curves | --curves=* | --plot | --plot=* | --summary | --summary=* | \
      --aggregate | --aggregate=* | --fates | --fates=* | --stats | --stats=* | --map | --map=* | --resume)
      fail "${a%%=*} is not for a sweep in shards: every shard would write that one file (the merged rows are the output: aggregate them with quimeral --aggregate-rows)" ;;
  esac
done

# Single quotes for a shell on any host (a trailing newline kept).
quote() {
  q_text=$(printf '%s.' "$1" | sed "s/'/'\\\\''/g")
  printf "'%s'" "${q_text%.}"
}

here=$(cd "$(dirname "$0")" && pwd)
quimeral=${QUIMERAL:-quimeral}
case $quimeral in */*) quimeral=$(cd "$(dirname "$quimeral")" && pwd)/$(basename "$quimeral") ;; esac
command=$(quote "$quimeral")
for a in "$@"; do command="$command $(quote "$a")"; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each shard runs here (or at this path on its host) and writes its rows,
# whole or not at all, to its job's own folder on another host (whence they
# come back) or straight to this sweep's folder on this one (":").
command="w=\$PWD && { [ \"\${PARALLEL_SSHLOGIN:-}\" != : ] || w=$(quote "$work"); } &&
  cd $(quote "$PWD") && $command --shard {}/$shards > \"\$w/.shard-{}\" &&
  mv \"\$w/.shard-{}\" \"\$w/shard-{}-of-$shards.csv\""
# A private folder on every host for every job (--workdir ...), so sweeps
# run at once, and users' own files, are safe from one another. GNU parallel
# runs in the caller's folder, where its own options' relative paths
# (PARALLEL="--joblog jobs.tsv") belong; the shards come back to the sweep's.
# Every ssh of the sweep has a connection of its own, never a shared one: a
# job on another host ends when its connection does, and GNU parallel, once
# a shard failed or the sweep was stopped, ends the connections it opened.
noshare="-o ControlMaster=no -o ControlPath=none"
PARALLEL_SSH="${PARALLEL_SSH:-ssh} $noshare"
export PARALLEL_SSH
logins=$(printf '%s\n' "$logins" | sed "s#\(^\|,\)\([0-9]*/\)\{0,1\}\([^ ,]*\) #\1\2\3 $noshare #g")
set -- --halt now,fail=1
[ -z "$logins" ] || set -- "$@" --sshlogin "$logins" --workdir ... --return "$work/./shard-{}-of-$shards.csv" --cleanup
# In the background, so that a signal is answered at once: GNU parallel is
# told to stop, and stops every shard (on another host, by its ssh).
jobs=""
stop() {
  trap '' INT TERM HUP
  [ -z "$jobs" ] || { kill -TERM "$jobs" 2>/dev/null || :; wait "$jobs" 2>/dev/null || :; }
  rm -rf "$work"
  exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM
trap 'stop 129' HUP
seq 0 $((shards - 1)) | parallel "$@" "$command" >&2 &
jobs=$!
wait "$jobs" || fail "a shard failed (see above): nothing merged" 1
sh "$here/merge.sh" "$work"
