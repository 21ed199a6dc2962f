#!/bin/sh
# The layers of the tree: a file may include headers of its own folder and of
# folders on lower floors only, and a folder's library may link only the
# libraries of lower floors. Folders on one floor know nothing of each other.
# Inside a folder, a sub-folder with a library of its own is a room: the
# folder's own files may use its rooms, a room never uses them, and no two
# rooms use each other.
#
# Includes are judged by the file they name once the path is resolved (from
# the including file's folder and from the top of the tree, '..' and all),
# links by what CMake links in a scratch configure of the tree, so neither a
# roundabout path nor a variable hides a reach upwards.
# Prints each include or link that breaks this, and fails when there is one.
#
# usage: tools/check_layers.sh [ROOT]   (ROOT: the top of the tree)
set -eu
raiz=$(cd "${1:-"$(dirname "$0")/.."}" && pwd -P)
cd "$raiz"

# Each folder and its floor, the ground first, as "folder:floor" words.
if [ ! -r tools/carpetas ]; then
  echo "check_layers: $raiz/tools/carpetas (the folders and their floors) cannot be read" >&2
  exit 1
fi
pisos=$(sed 's/#.*//' tools/carpetas | awk 'NF == 2 { printf "%s%s:%s", n++ ? " " : "", $1, $2 }')

obra=$(mktemp -d)
trap 'rm -rf "$obra"' EXIT

# The libraries and the program as CMake sees them: the graph of their links
# and, from each target's build rules, the files it compiles. The Python
# module's links count too where it can be configured.
python=OFF
if [ -d "$raiz/python" ] && /usr/bin/python3 -c 'import pybind11' 2>/dev/null; then python=ON; fi
if ! cmake -S "$raiz" -B "$obra/b" -G "Unix Makefiles" -DQUIMERAL_TESTS=OFF \
  -DQUIMERAL_BENCHMARKS=OFF -DQUIMERAL_FUZZ=OFF -DQUIMERAL_PYTHON="$python" \
  -DPython3_EXECUTABLE=/usr/bin/python3 --graphviz="$obra/enlaces.dot" \
  >"$obra/cmake.log" 2>&1; then
  cat "$obra/cmake.log" >&2
  echo "check_layers: the tree does not configure, so its links cannot be read" >&2
  exit 1
fi
sed -n 's|^ *"node[0-9]*" -> "node[0-9]*".*// \(.*\) -> \(.*\)$|\1 \2|p' "$obra/enlaces.dot" \
  >"$obra/enlaces"
find "$obra/b" -path '*/CMakeFiles/*.dir/DependInfo.cmake' | while read -r info; do
  destino=$(basename "$(dirname "$info")" .dir)
  sed -n "s|^ *\"$raiz/\([^\"]*\)\" \"[^\"]*\.o\".*|$destino \1|p" "$info"
done >"$obra/fuentes"

carpetas=''
for par in $pisos; do
  [ -d "${par%%:*}" ] && carpetas="$carpetas ${par%%:*}"
done
# shellcheck disable=SC2086 # the folders are words of the list above
find $carpetas -type f | sort >"$obra/archivos"
grep -E '\.(h|cpp)$' "$obra/archivos" >"$obra/codigo" || true

estado=0
# shellcheck disable=SC2046 # the files of the floors, one word each
awk -v pisos="$pisos" -v obra="$obra" '
  BEGIN {
    n = split(pisos, pares, " ")
    for (i = 1; i <= n; i++) { split(pares[i], p, ":"); piso[p[1]] = p[2] }
  }
  FILENAME == obra "/archivos" { existe[$0] = 1; next }
  FILENAME == obra "/fuentes" { Fuente($1, $2); next }
  FILENAME == obra "/enlaces" { enlace[$1, ++enlaces[$1]] = $2; next }
  FNR == 1 {
    if (!salas) { Bibliotecas(); salas = 1 }
    propio = Sala(FILENAME); carpeta = Carpeta(FILENAME)
  }
  /^[ \t]*#[ \t]*include/ {
    if (!match($0, /["<][^">]*[">]/)) {
      printf "%s:%d: an include of a macro: the check cannot tell what it names\n", FILENAME, FNR
      fallos++
      next
    }
    ruta = substr($0, RSTART + 1, RLENGTH - 2)
    desde = FILENAME ":" FNR ": includes " ruta
    comillas = substr($0, RSTART, 1) == "\""
    # Where the compiler may find it: beside the including file (quotes
    # only), then from the top of the tree.
    junto = comillas ? Normal(carpeta "/" ruta) : ""
    arriba = Normal(ruta)
    hallado = 0
    if (junto != "" && junto in existe) { Incluye(propio, junto, desde); hallado = 1 }
    if (arriba != "" && arriba in existe && arriba != junto) { Incluye(propio, arriba, desde); hallado = 1 }
    if (hallado) next
    # A header not in the tree: judged by its path, when that names a folder.
    supuesto = ruta ~ /^\.\.?\// ? junto : arriba
    if (index(supuesto, "/") > 0) Incluye(propio, supuesto, desde)
  }
  END {
    if (!salas) Bibliotecas()
    Enlaces()
    for (par in usa) {
      split(par, d, SUBSEP)
      if ((d[2], d[1]) in usa) {
        printf "%s, while %s: %s/ and %s/ use each other\n", usa[par], usa[d[2], d[1]], d[1], d[2]
        fallos++
      }
    }
    exit fallos > 0
  }

  # The path with "." and ".." worked out; empty when it leaves the tree.
  function Normal(ruta,    c, m, i, k, pila) {
    m = split(ruta, c, "/"); k = 0
    for (i = 1; i <= m; i++) {
      if (c[i] == "" || c[i] == ".") continue
      if (c[i] == "..") { if (k == 0) return ""; k--; continue }
      pila[++k] = c[i]
    }
    ruta = ""
    for (i = 1; i <= k; i++) ruta = ruta (i > 1 ? "/" : "") pila[i]
    return ruta
  }
  function Carpeta(ruta) { sub(/\/[^\/]*$/, "", ruta); return ruta }
  function Cima(ruta) { sub(/\/.*/, "", ruta); return ruta }
  function Dentro(ruta, sala) { return ruta == sala || index(ruta, sala "/") == 1 }

  # A file a target compiles; its folder is the deepest one holding them all.
  function Fuente(destino, ruta,    c) {
    if (Cima(ruta) in piso) conpiso[destino] = 1
    c = Carpeta(ruta)
    if (!(destino in folder)) { folder[destino] = c; return }
    while (folder[destino] != "" && !Dentro(c, folder[destino])) {
      folder[destino] = index(folder[destino], "/") ? Carpeta(folder[destino]) : ""
    }
  }
  # Each floor target names its folder a room (the folder itself at the top).
  function Bibliotecas(    t) {
    for (t in folder) {
      if (folder[t] == "" || !(Cima(folder[t]) in piso)) {
        if (t in conpiso) {
          printf "CMakeLists.txt: %s compiles files of more than one folder, or of one with no floor\n", t
          fallos++
        }
        continue
      }
      sala[folder[t]] = 1
    }
  }

  # The room a file is in: the deepest room holding it, else its folder.
  function Sala(ruta,    c) {
    c = Carpeta(ruta)
    while (index(c, "/") > 0 && !(c in sala)) c = Carpeta(c)
    return c
  }

  function Incluye(propia, ruta, desde) {
    if (!(Cima(ruta) in piso)) return
    Usa(propia, Sala(ruta), desde)
  }

  # Room a uses room b, as desde says.
  function Usa(a, b, desde,    ca, cb) {
    if (a == b) return
    ca = Cima(a); cb = Cima(b)
    if (ca != cb) {
      if (piso[cb] < piso[ca]) return
      printf "%s: %s/ is not below %s/\n", desde, cb, ca
      fallos++
    } else if (Dentro(a, b)) {
      printf "%s: %s/ is a room of %s/, and a room does not use it\n", desde, a, b
      fallos++
    } else if (!Dentro(b, a) && !((a, b) in usa)) {
      usa[a, b] = desde
    }
  }

  # Each floor target against the floor targets it links, directly or
  # through targets of no floor (an interface library, say).
  function Enlaces(    t, visto, cola, n, i, j, u, v) {
    for (t in folder) {
      if (folder[t] == "" || !(Cima(folder[t]) in piso)) continue
      delete visto; n = 0; cola[++n] = t; visto[t] = 1
      for (i = 1; i <= n; i++) {
        u = cola[i]
        for (j = 1; j <= enlaces[u]; j++) {
          v = enlace[u, j]
          if (v in visto) continue
          visto[v] = 1
          if (v in folder && folder[v] != "" && Cima(folder[v]) in piso) {
            Usa(folder[t], folder[v], "CMakeLists.txt: " t " links " v)
          } else {
            cola[++n] = v
          }
        }
      }
    }
  }
' "$obra/archivos" "$obra/fuentes" "$obra/enlaces" $(cat "$obra/codigo") || estado=1

if [ "$estado" -ne 0 ]; then
  echo "check_layers: a folder reaches one at or above its own (the floors: $pisos)" >&2
fi
exit "$estado"
