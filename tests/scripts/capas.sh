#!/bin/sh
# tools/check_layers.sh on a scratch copy of the tree: it passes the tree as
# it is, and fails, naming the file, on each include or link planted below
# that reaches a folder at or above its own. Includes that stay within the
# rules (the own folder, a lower floor, a system header named like a folder,
# a room of lab/ that another uses one way) are planted too, and must still
# pass.
#
# usage: capas.sh SOURCE_DIR
set -eu
fuente=$1
obra=$(mktemp -d)
trap 'rm -rf "$obra"' EXIT

copiar() {
  rm -rf "$obra/arbol"
  mkdir -p "$obra/arbol"
  (cd "$fuente" && cp -R CMakeLists.txt tools common hilos random expr salida settings archivos sim viz lab app python \
    "$obra/arbol/")
}

fallos=0
# caso ARCHIVO LINEA ESPERADO: LINEA appended to ARCHIVO of the copy;
# ESPERADO is "pasa" or "falla".
caso() {
  copiar
  printf '%s\n' "$2" >>"$obra/arbol/$1"
  if sh "$obra/arbol/tools/check_layers.sh" "$obra/arbol" >"$obra/salida" 2>&1; then
    obtenido=pasa
  else
    obtenido=falla
  fi
  if [ "$obtenido" != "$3" ]; then
    echo "FAIL: '$2' in $1: expected '$3', got '$obtenido'"
    cat "$obra/salida"
    fallos=$((fallos + 1))
  elif [ "$3" = falla ] && ! grep -q "^$1:" "$obra/salida" && ! grep -q "^CMakeLists.txt:" "$obra/salida"; then
    echo "FAIL: '$2' in $1: the check failed without naming where"
    cat "$obra/salida"
    fallos=$((fallos + 1))
  fi
}

caso common/texto.h '' pasa
caso common/texto.h '#include "sim/mundo.h"' falla
caso hilos/hilos.cpp '#include "salida/salida.h"' falla
caso random/azar.cpp '#include "expr/evaluador.h"' falla
caso sim/mundo.cpp '  #  include <lab/programa.h>' falla
caso viz/svg.cpp '#include "lab/opciones.h"' falla
caso archivos/archivo.cpp '#include "app/x.h"' falla
caso archivos/rutas.cpp '#include "sim/mundo.h"' falla
caso lab/corridas/dibujos.cpp '#include "lab/opciones.h"' falla
caso lab/experimentos/dibujo.h '#include "lab/programa.h"' falla
caso lab/corridas/correr.cpp '#include "lab/experimentos/plan.h"' falla
caso lab/barridos/barrido.h '#include "lab/experimentos/diseno.h"' falla
caso lab/experimentos/plan.cpp '#include "lab/corridas/informes.h"' pasa
caso lab/opciones.cpp '#include "lab/barridos/barrido.h"' pasa
caso archivos/archivo.cpp '#include "python/espera.h"' falla
caso python/nucleo.cpp '#include "app/x.h"' falla
caso python/nucleo.cpp '#include "lab/corridas/correr.h"' pasa
caso python/CMakeLists.txt 'target_link_libraries(quimeral_python PRIVATE quimeral_lab)' pasa
caso CMakeLists.txt 'target_link_libraries(quimeral_lab PUBLIC quimeral_python)' falla
caso sim/mundo.cpp '#include "sim/destino.h"' pasa
caso viz/svg.cpp '#include "settings/configuracion.h"' pasa
caso common/texto.cpp '#include <random>' pasa
caso CMakeLists.txt 'target_link_libraries(quimeral_settings PUBLIC quimeral_sim)' falla
caso CMakeLists.txt 'target_link_libraries(quimeral_expr PUBLIC
  quimeral_common quimeral_random)' falla
caso CMakeLists.txt 'target_link_libraries(quimeral_viz PUBLIC quimeral_settings)' pasa

if [ "$fallos" -ne 0 ]; then
  echo "$fallos case(s) failed"
  exit 1
fi
echo "layer check: every planted case as expected"
