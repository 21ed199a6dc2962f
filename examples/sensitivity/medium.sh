#!/bin/sh
# Which of the 22 settings of the medium world (bench/worlds/medium.ini)
# matter: every setting varied over a range around its value, ranges
# chosen so that every point is a valid world. The four environment
# shares and the three type shares must each add up to 100, so they cannot
# vary one at a time: they stay at their values (a range of one integer),
# and their indices come out 0.
#
#   examples/sensitivity/medium.sh SETTINGS_FILE QUIMERAL_ARGUMENT...
#
# e.g. medium.sh bench/worlds/medium.ini --sobol 256 --replicates 10 --seed 1 \
#        --sensitivity indices.csv --plot indices.svg --output rows.csv
#      medium.sh bench/worlds/medium.ini --morris 50 --replicates 10 --seed 1 \
#        --sensitivity effects.csv
#
# QUIMERAL is the program to run (default: quimeral on the PATH).
set -eu
[ "$#" -ge 1 ] || { echo "usage: medium.sh SETTINGS_FILE QUIMERAL_ARGUMENT..." >&2; exit 2; }
settings=$1
shift
exec "${QUIMERAL:-quimeral}" \
  --vary iXmin=0:100 --vary iYmin=0:100 \
  --vary iXmax=800:1200 --vary iYmax=800:1200 \
  --vary iTotalAmb=50:400 --vary iTotalTip=4:12 \
  --vary iTotalMat=10000:30000 --vary iTotalEsp=5:40 \
  --vary iTotalOrg=2000:8000 --vary iLongExprAmb=10:49 \
  --vary iProbN=30:30 --vary iProbX=30:30 --vary iProbY=30:30 --vary iProbP=10:10 \
  --vary iLongExprTip=10:49 \
  --vary iTipProbN=50:50 --vary iTipProbX=40:40 --vary iTipProbP=10:10 \
  --vary iTipMatEsp=1:4 --vary iMaxMatTip=1:3 \
  --vary iTolVivoMin=-150:-50 --vary iTolVivoMax=50:150 \
  "$@" "$settings"
