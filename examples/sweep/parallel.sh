#!/bin/sh
# A sweep cut into shards run by GNU parallel, on this machine or across
# hosts, then merged into the rows of the whole sweep on standard output.
#
#   examples/sweep/parallel.sh SETTINGS FIRST_SEED COUNT SHARDS [SSHLOGINS]
#
# SSHLOGINS is GNU parallel's --sshlogin list (e.g. "8/node1,8/node2,:"),
# each host with quimeral on its PATH and SETTINGS at the same path. Every
# shard runs with all the cores of its host; set QUIMERAL to the program to
# run (default: quimeral on the PATH) and QUIMERAL_JOBS to give each shard
# fewer threads.
set -eu
if [ "$#" -lt 4 ]; then
  sed -n '2,11s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
first=$2 count=$3 shards=$4
# The shards run in a scratch folder (or on other hosts): name the file fully.
settings=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
quimeral=${QUIMERAL:-quimeral}
case $quimeral in */*) quimeral=$(cd "$(dirname "$quimeral")" && pwd)/$(basename "$quimeral") ;; esac
jobs=${QUIMERAL_JOBS:+-j $QUIMERAL_JOBS}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

remote=""
[ "$#" -ge 5 ] && remote="--sshlogin $5 --return {}.csv --cleanup"
# One shard a job; each keeps its rows in a file of its own.
# shellcheck disable=SC2086
(cd "$work" && seq 0 $((shards - 1)) | parallel --halt now,fail=1 $remote \
  "$quimeral --replicates $count --seed $first --shard {}/$shards $jobs $settings > {}.csv")
files=""
i=0
while [ "$i" -lt "$shards" ]; do files="$files $work/$i.csv"; i=$((i + 1)); done
# shellcheck disable=SC2086
"$(dirname "$0")/merge.sh" $files
