#!/bin/sh
# The layers of the tree: a file may include headers of its own folder and of
# folders on lower floors only, and a folder's library may link only the
# libraries of lower floors. Folders on one floor know nothing of each other.
# Prints each include or link that breaks this, and fails when there is one.
#
# usage: tools/check_layers.sh [ROOT]   (ROOT: the top of the tree)
set -eu
raiz=${1:-"$(dirname "$0")/.."}
cd "$raiz"

# Each folder and its floor, the ground first. The README's layout table
# follows this list; the libraries in CMakeLists.txt are named quimeral_FOLDER
# (app/ is the program, quimeral).
pisos='common:1 hilos:1 random:2 expr:2 salida:2 sensibilidad:2 settings:3 archivos:3 sim:4 viz:5 lab:6 app:7 python:7'

carpetas=''
for par in $pisos; do
  [ -d "${par%%:*}" ] && carpetas="$carpetas ${par%%:*}"
done

lista=$(mktemp)
trap 'rm -f "$lista"' EXIT
# shellcheck disable=SC2086 # the folders are words of the list above
find $carpetas -type f \( -name '*.h' -o -name '*.cpp' \) | sort >"$lista"

estado=0
# Includes: the first folder of a path that holds a '/' names its layer, so
# system headers such as <random> are never taken for a folder.
xargs awk -v pisos="$pisos" '
  BEGIN { n = split(pisos, pares, " "); for (i = 1; i <= n; i++) { split(pares[i], p, ":"); piso[p[1]] = p[2] } }
  FNR == 1 { split(FILENAME, r, "/"); propia = r[1] }
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    if (!match($0, /["<][^">]*[">]/)) next
    ruta = substr($0, RSTART + 1, RLENGTH - 2)
    if (index(ruta, "/") == 0) next
    split(ruta, c, "/"); otra = c[1]
    if (!(otra in piso) || otra == propia || piso[otra] < piso[propia]) next
    printf "%s:%d: includes %s: %s/ is not below %s/\n", FILENAME, FNR, ruta, otra, propia
    fallos++
  }
  END { exit fallos > 0 }' <"$lista" || estado=1

# Links: every target_link_libraries of the top CMakeLists.txt (and of
# python/'s, the module's own), read whole even when it spans lines.
cmakes=CMakeLists.txt
[ -f python/CMakeLists.txt ] && cmakes="$cmakes python/CMakeLists.txt"
awk -v pisos="$pisos" '
  BEGIN { n = split(pisos, pares, " "); for (i = 1; i <= n; i++) { split(pares[i], p, ":"); piso[p[1]] = p[2] } }
  function capa(nombre) { return nombre == "quimeral" ? "app" : substr(nombre, 10) }
  /target_link_libraries[ \t]*\(/ { texto = ""; linea = FNR; dentro = 1 }
  dentro { texto = texto " " $0 }
  dentro && /\)/ {
    dentro = 0
    sub(/.*target_link_libraries[ \t]*\(/, "", texto); sub(/\).*/, "", texto)
    m = split(texto, t, /[ \t]+/); destino = ""
    for (i = 1; i <= m; i++) {
      if (t[i] == "") continue
      if (destino == "") { destino = t[i]; propia = capa(destino); continue }
      if (t[i] !~ /^quimeral_/ || !(propia in piso)) continue
      otra = capa(t[i])
      if (!(otra in piso) || piso[otra] < piso[propia]) continue
      printf "%s:%d: %s links %s: %s/ is not below %s/\n", FILENAME, linea, destino, t[i], otra, propia
      fallos++
    }
  }
  END { exit fallos > 0 }' $cmakes || estado=1

# The lab's rooms (its sub-folders): the command line, the files at the top
# of lab/, may include the rooms, never a room the command line; and no two
# rooms include each other.
grep '^lab/[^/]*/' "$lista" | xargs -r awk '
  FNR == 1 { split(FILENAME, r, "/"); propia = r[2] }
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    if (!match($0, /["<][^">]*[">]/)) next
    ruta = substr($0, RSTART + 1, RLENGTH - 2)
    m = split(ruta, c, "/")
    if (c[1] != "lab") next
    if (m == 2) {
      printf "%s:%d: includes %s: a room of lab/ does not include the command line\n", FILENAME, FNR, ruta
      fallos++
    } else if (c[2] != propia && !((propia, c[2]) in usa)) {
      usa[propia, c[2]] = FILENAME ":" FNR ": includes " ruta
    }
  }
  END {
    for (par in usa) {
      split(par, d, SUBSEP)
      if ((d[2], d[1]) in usa) {
        printf "%s, while %s: lab/%s/ and lab/%s/ include each other\n", usa[par], usa[d[2], d[1]], d[1], d[2]
        fallos++
      }
    }
    exit fallos > 0
  }' || estado=1

if [ "$estado" -ne 0 ]; then
  echo "check_layers: a folder reaches one at or above its own (the floors: $pisos)" >&2
fi
exit "$estado"
