#!/bin/sh
# Merges the CSV outputs of the shards of one sweep into the output of the
# whole sweep: the header once, then every row in seed order.
#
#   examples/sweep/merge.sh shard-0.csv shard-1.csv ... > sweep.csv
set -eu
if [ "$#" -eq 0 ]; then
  echo "usage: merge.sh SHARD_CSV..." >&2
  exit 2
fi
head -n 1 "$1"
# Every shard repeats the header; seeds are unique across shards.
for f in "$@"; do tail -n +2 "$f"; done | LC_ALL=C sort -t, -k1,1n
