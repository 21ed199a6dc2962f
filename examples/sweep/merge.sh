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
# complete (the same header, whole rows, its share of the runs, the rows its
# record shard-I-of-T.sum counted when the script wrote one), the seeds one
# after another with none twice or missing, and, when the rows have a point
# column, points from 0 on, each with its settings and its seeds: those of
# point 0 (the rule quimeral's readers of rows keep to, README "The seeds of
# a point").
set -eu
LC_ALL=C  # lengths in bytes, numbers with a dot
export LC_ALL

die() {
  printf 'merge.sh: %s\n' "$*" >&2
  exit 1
}

[ "$#" -gt 0 ] || { sed -n '2,17s/^# \{0,1\}//p' "$0" >&2; exit 2; }
if [ "$#" -eq 1 ] && [ -d "$1" ]; then
  folder=$1
  set -- "$folder"/shard-*-of-*.csv
  [ -e "$1" ] || die "no shards (shard-I-of-T.csv) in $folder"
fi

work=$(mktemp -d) || die "cannot make a temporary folder (TMPDIR=${TMPDIR:-})"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The paths, NUL after each, for awk; every shard a file of one folder (the
# real folder is looked up only where the written one changes).
last="" real=""
for f in "$@"; do
  [ -f "$f" ] || die "$f: no such file"
  case $f in */*) d=${f%/*}/ ;; *) d=./ ;; esac
  if [ "$d" != "$last" ]; then
    r=$(cd -P -- "$d" && pwd -P && echo .) || die "$d: cannot be read"
    [ -z "$real" ] || [ "$r" = "$real" ] ||
      die "shards of different sweeps: ${real%?.} and ${r%?.} (merge the shards of one folder)"
    last=$d real=$r
  fi
  printf '%s\0' "$f"
done >"$work/paths"
# Their sizes, to tell a last row without its newline (a cut one).
xargs -0 stat -L -c %s -- <"$work/paths" >"$work/sizes" || die "cannot read the shards' sizes"

awk -v sizes="$work/sizes" -v paths="$work/paths" '
  function say(m) { print "merge.sh: " m > "/dev/stderr" }
  function fail(m) { say(m); failed = 1 }
  function stop(m) { say(m); exit 1 }
  function digits(v) { return v ~ /^[0-9]+$/ }
  BEGIN {
    RS = "\n"
    while ((getline v < sizes) > 0) size[++n] = v
    RS = "\0"
    for (k = 1; (getline v < paths) > 0; ++k) file[k] = v
    if (k - 1 != n) stop("the shards changed while being read")
    shards_named()
    for (i = 0; i < total; ++i) check(at[i], i)
    # The seeds of the last point, a cut row dropped or not.
    if (per && n_seeds != per) fail("point " lp " has " n_seeds " seeds, the others " per)
    if (!failed) shares()
    if (failed) stop("refused: nothing merged")
    for (i = 0; i < total; ++i) copy(at[i], i == 0)
    exit 0
  }
  # Every shard once, all of one count: linear in the shards given, never
  # in the count a name claims.
  function shards_named(   k, base, parts, i, t, kinds, list, gap, shown) {
    for (k = 1; k <= n; ++k) {
      base = file[k]; sub(/.*\//, "", base)
      if (base !~ /^shard-[0-9]+-of-[0-9]+\.csv$/) stop(file[k] ": not a shard (its name must be shard-I-of-T.csv)")
      split(base, parts, /[^0-9]+/)
      i = parts[2] + 0; t = parts[3] + 0
      if (!(t in count)) { ++kinds; list = list (list == "" ? "" : ", ") "shard-*-of-" t ".csv" }
      ++count[t]; total = t
      if (i >= t) stop(file[k] ": shard " i " of " t " cannot be")
      if ((t, i) in seen) stop("shard " i " of " t " given twice")
      seen[t, i] = 1; at[i] = k
    }
    if (kinds > 1)
      stop("shards of different sweeps: " list " (merge those of one sweep: name its files, e.g. FOLDER/" \
           "shard-*-of-" total ".csv)")
    if (n == total) return
    for (i = 0; i < total && shown < 10; ++i)
      if (!(i in at)) { gap = gap " " i; ++shown }
    if (total - n > shown) gap = gap " ..."
    stop("shards missing:" gap " of " total " (" total - n " in all; their tasks failed or have not finished)")
  }
  function check(k, ix,   line, got, bytes, cut, c, rec, r, rc) {
    got = 0; bytes = 0
    RS = "\n"
    while ((rc = getline line < file[k]) > 0) {
      bytes += length(line) + 1
      if (bytes > size[k]) { cut = 1; break }
      if (++got == 1) { header_of(k, line); continue }
      row(k, got, line)
    }
    close(file[k])
    if (rc < 0) stop(file[k] ": cannot be read")
    if (cut) fail(file[k] " ends in a cut row (no newline at its end): dropped, which leaves the " \
                  "shard a row short (its task did not finish: run it again)")
    if (got == 0 && !cut) fail(file[k] " is empty: its task failed (run it again)")
    rows[ix] = got > 0 ? got - 1 : 0
    all += rows[ix]
    # The record a sweep script wrote beside the shard when its task ended.
    rec = file[k]; sub(/\.csv$/, ".sum", rec)
    r = (getline line < rec) > 0
    close(rec)
    if (ix == 0) recorded = r
    else if (r != recorded) fail(rec ": " (r ? "a record" : "no record") ", where shard 0 has " \
                                 (r ? "none" : "one") ": shards of two sweeps")
    if (!r) return
    split(line, c, " ")
    if (c[1] != "quimeral-shard" || c[2] != ix || c[3] != total || !digits(c[4]) || c[5] == "")
      { fail(rec ": not the record of shard " ix " of " total ": " line); return }
    if (ix == 0) stamp = c[5]
    else if (c[5] != stamp) fail(file[k] ": of another sweep than shard 0 (stamp " c[5] ", not " stamp ")")
    if (!cut && c[4] != rows[ix]) fail(file[k] ": " rows[ix] " rows, but its task wrote " c[4])
  }
  function header_of(k, line,   c) {
    if (k == at[0]) {
      header = line; width = split(line, h, ",")
      for (c = 1; c <= width; ++c) { if (h[c] == "seed") cs = c; if (h[c] == "point") cp = c }
      if (!cs) stop(file[k] ": no seed column in its header: " line)
    } else if (line != header) stop(file[k] ": another header (" line "): a shard of another sweep")
  }
  function row(k, nr, line,   f, nf, s, p, v, c) {
    if ((nf = split(line, f, ",")) != width) stop(file[k] ": row " nr " has " nf " fields, the header " width)
    if (!digits(f[cs])) stop(file[k] ": row " nr ": the seed is not a number: " f[cs])
    if (cp && !digits(f[cp])) stop(file[k] ": row " nr ": the point is not a number: " f[cp])
    s = f[cs] + 0; p = cp ? f[cp] + 0 : 0
    # A point is its settings: the fields between point and seed.
    v = ""
    for (c = cp + 1; cp && c < cs; ++c) v = v (c > cp + 1 ? "," : "") h[c] "=" f[c]
    where = file[k] ": row " nr ": "
    if (!any) {
      if (p != 0) stop(where "the rows start at point " p ", not 0: the first points are missing")
      first = s; n_seeds = 1; any = 1
    } else if (p == lp) {
      if (v != lv) stop(where "point " p " has " lv " and " v ": shards of experiments of other designs")
      if (s == ls) stop(where "seed " s (cp ? " of point " p : "") " twice")
      if (s != ls + 1) stop(where "after seed " ls (cp ? " of point " p : "") " comes " s ": seeds missing or out of order")
      ++n_seeds
    } else {
      if (p != lp + 1) stop(where "after point " lp " comes " p ": points missing or out of order")
      if (!per) per = n_seeds
      if (n_seeds != per) stop(where "point " lp " has " n_seeds " seeds, point " lp - 1 " " per)
      if (s != first) stop(where "point " p " starts at seed " s ", the others at " first)
      n_seeds = 1
    }
    ls = s; lp = p; lv = v
  }
  function shares(   i, want) {
    for (i = 0; i < total; ++i) {
      want = int(all * (i + 1) / total) - int(all * i / total)
      if (rows[i] != want)
        { fail("shard " i " of " total " has " rows[i] " rows, but its share of " all " runs is " want); return }
    }
  }
  function copy(k, with_header,   line, got) {
    RS = "\n"
    while ((getline line < file[k]) > 0) if (++got > 1 || with_header) print line
    close(file[k])
  }
'
