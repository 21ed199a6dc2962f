#!/bin/sh
# Merges the shards of one sweep into the rows of the whole sweep on
# standard output: the header once, then each shard's rows in shard order
# (shard I of T holds the I-th of T consecutive shares of the runs).
#
#   examples/sweep/merge.sh FOLDER > sweep.csv
#   examples/sweep/merge.sh FOLDER/shard-0-of-4.csv ... > sweep.csv
#
# The shards are the files shard-I-of-T.csv of one folder, as slurm-array.sh
# and parallel.sh write them. Nothing is printed, and the status is 1, unless
# they are the whole sweep: every shard 0 to T-1 once, from one folder, each
# complete (the same header, whole rows, its share of the runs), and the
# seeds one after another with none twice or missing (at every point, when
# the rows have a point column).
set -eu

die() {
  echo "merge.sh: $*" >&2
  exit 1
}

[ "$#" -gt 0 ] || { sed -n '2,14s/^# \{0,1\}//p' "$0" >&2; exit 2; }
if [ "$#" -eq 1 ] && [ -d "$1" ]; then
  set -- "$1"/shard-*-of-*.csv
  [ -e "$1" ] || die "no shards (shard-I-of-T.csv) in ${1%/shard-\*-of-\*.csv}"
fi

# The name of each shard, checked, as lines "index total path".
list=$(for f in "$@"; do
  [ -f "$f" ] || die "$f: no such file"
  name=$(basename "$f")
  i=$(echo "$name" | sed -n 's/^shard-\([0-9]\{1,\}\)-of-\([0-9]\{1,\}\)\.csv$/\1 \2/p')
  [ -n "$i" ] || die "$f: not a shard (its name must be shard-I-of-T.csv)"
  echo "$i $f"
done) || exit 1
folder=""
for f in "$@"; do
  d=$(cd "$(dirname "$f")" && pwd -P)
  [ -z "$folder" ] || [ "$d" = "$folder" ] ||
    die "shards of different sweeps: $folder and $d (merge the shards of one folder)"
  folder=$d
done
list=$(echo "$list" | LC_ALL=C sort -k1,1n -k2,2n)
echo "$list" | awk '
  { if (NR == 1) total = $2
    else if ($2 != total) { print "shards of different sweeps: " $3 " is one of " $2 ", not of " total; exit 1 }
    if ($1 == last && NR > 1) { print "shard " $1 " of " total " given twice"; exit 1 }
    if ($1 >= total) { print $3 ": shard " $1 " of " total " cannot be"; exit 1 }
    for (i = last + (NR > 1); i < $1; ++i) missing = missing " " i
    last = $1 }
  END { for (i = last + 1; i < total; ++i) missing = missing " " i
        if (missing != "") { print "shards missing:" missing " of " total " (their tasks failed or have not finished)"; exit 1 } }
' >&2 || die "refused"
# shellcheck disable=SC2046
set -- $(echo "$list" | cut -d' ' -f3-)

# A shard is written whole or not at all; an empty or cut one is no shard.
for f in "$@"; do
  [ -s "$f" ] || die "$f is empty: its task failed"
  [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" = '\n' ] || die "$f ends in a cut row: its task did not finish"
done

awk -F, '
  function fail(m) { print FILENAME ": " m > "/dev/stderr"; failed = 1; exit 1 }
  FNR == 1 {
    if (NR == 1) {
      header = $0
      for (c = 1; c <= NF; ++c) { if ($c == "seed") cs = c; if ($c == "point") cp = c }
      if (!cs) fail("no seed column in its header: " $0)
    } else if ($0 != header) fail("another header (" $0 "): a shard of another sweep")
    rows[++shard] = 0
    next
  }
  {
    if (NF != split(header, h, ",")) fail("row " FNR " has " NF " fields, the header " length(h))
    ++rows[shard]
    s = $cs + 0
    p = cp ? $cp + 0 : 0
    if (seen && p == lp) {
      if (s == ls) fail("seed " s (cp ? " of point " p : "") " twice")
      if (s != ls + 1) fail("after seed " ls (cp ? " of point " p : "") " comes " s ": seeds missing or out of order")
      ++n
    } else if (seen) {
      if (p != lp + 1) fail("after point " lp " comes " p ": points missing or out of order")
      if (!per) per = n
      if (n != per) fail("point " lp " has " n " seeds, point " lp - 1 " " per)
      if (s != first) fail("point " p " starts at seed " s ", the others at " first)
      n = 1
    } else { first = s; n = 1; seen = 1 }
    ls = s; lp = p
  }
  END {
    if (failed) exit 1
    if (per && n != per) { print "point " lp " has " n " seeds, the others " per > "/dev/stderr"; exit 1 }
    total = 0
    for (i = 1; i <= shard; ++i) total += rows[i]
    for (i = 1; i <= shard; ++i) {
      want = int(total * i / shard) - int(total * (i - 1) / shard)
      if (rows[i] != want) {
        print "shard " i - 1 " of " shard " has " rows[i] " rows, but its share of " total " runs is " want > "/dev/stderr"
        exit 1
      }
    }
  }
' "$@" || die "refused: nothing merged"

head -n 1 "$1"
for f in "$@"; do tail -n +2 "$f"; done
