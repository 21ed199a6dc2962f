#!/bin/sh
# tools/check_layers.sh on a scratch copy of the tree: it passes the tree as
# it is, and fails, naming the file, on each include or link planted below
# that reaches a folder at or above its own, however its path or its link is
# written: straight, relative to the file, through "..", by a variable or
# through an interface library; and inside lab/ among rooms made for the
# purpose (lab/norte/ uses lab/sur/). Includes and links that stay within
# the rules (the own folder, a lower floor, a system header named like a
# folder, the lab using its rooms) are planted too, and must still pass.
#
# usage: capas.sh SOURCE_DIR
set -eu
fuente=$1
obra=$(mktemp -d)
trap 'rm -rf "$obra"' EXIT

copiar() {
  rm -rf "$obra/arbol"
  mkdir -p "$obra/arbol"
  # shellcheck disable=SC2046 # the folders are words of the list
  (cd "$fuente" && cp -R CMakeLists.txt tools po $(sed 's/#.*//' tools/carpetas | awk 'NF { print $1 }') \
    "$obra/arbol/")
}

# Two rooms of lab/, each a library: norte/ includes and links sur/.
salas() {
  a=$obra/arbol
  mkdir -p "$a/lab/norte" "$a/lab/sur"
  printf '#pragma once\n' >"$a/lab/norte/norte.h"
  printf '#pragma once\n' >"$a/lab/sur/sur.h"
  printf '#include "lab/norte/norte.h"\n#include "lab/sur/sur.h"\n' >"$a/lab/norte/norte.cpp"
  printf '#include "lab/sur/sur.h"\n' >"$a/lab/sur/sur.cpp"
  cat >>"$a/CMakeLists.txt" <<'FIN'
quimeral_capa(lab_norte lab/norte/norte.cpp)
quimeral_capa(lab_sur lab/sur/sur.cpp)
target_link_libraries(quimeral_lab_sur PUBLIC quimeral_sim)
target_link_libraries(quimeral_lab_norte PUBLIC quimeral_lab_sur)
target_link_libraries(quimeral_lab PUBLIC quimeral_lab_norte)
FIN
}

fallos=0
# caso ARCHIVO LINEA ESPERADO [salas]: LINEA appended to ARCHIVO of the copy
# (with the two rooms when asked); ESPERADO is "pasa" or "falla".
caso() {
  copiar
  if [ "${4:-}" = salas ]; then salas; fi
  printf '%s\n' "$2" >>"$obra/arbol/$1"
  if sh "$obra/arbol/tools/check_layers.sh" "$obra/arbol" >"$obra/salida" 2>&1; then
    obtenido=pasa
  else
    obtenido=falla
  fi
  if [ "$obtenido" != "$3" ]; then
    echo "FAIL: '$2' in $1${4:+ (with rooms)}: expected '$3', got '$obtenido'"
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
caso sim/mundo.cpp '#include "../lab/programa.h"' falla
caso sim/mundo.cpp '#include "sim/../lab/programa.h"' falla
caso lab/experimentos/plan.cpp '#include "../../app/x.h"' falla
caso viz/svg.cpp '#define CABECERA "lab/opciones.h"
#include CABECERA' falla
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
caso sim/mundo.cpp '#include "sim/destino.h"' pasa
caso sim/mundo.cpp '#include "../settings/configuracion.h"' pasa
caso lab/experimentos/plan.cpp '#include "../../sim/mundo.h"' pasa
caso viz/svg.cpp '#include "settings/configuracion.h"' pasa
caso common/texto.cpp '#include <random>' pasa
caso CMakeLists.txt 'target_link_libraries(quimeral_settings PUBLIC quimeral_sim)' falla
caso CMakeLists.txt 'target_link_libraries(quimeral_expr PUBLIC
  quimeral_common quimeral_random)' falla
# shellcheck disable=SC2016 # CMake expands it, not the shell
caso CMakeLists.txt 'set(X quimeral_lab)
target_link_libraries(quimeral_sim PUBLIC ${X})' falla
caso CMakeLists.txt 'add_library(puente INTERFACE)
target_link_libraries(puente INTERFACE quimeral_viz)
target_link_libraries(quimeral_settings PUBLIC puente)' falla
caso CMakeLists.txt 'target_sources(quimeral_sim PRIVATE viz/svg.cpp)' falla
caso CMakeLists.txt 'target_link_libraries(quimeral_viz PUBLIC quimeral_settings)' pasa

caso lab/programa.cpp '#include "lab/sur/sur.h"' pasa salas
caso lab/sur/sur.cpp '#include "../norte/norte.h"' falla salas
caso lab/sur/sur.cpp '#include "lab/programa.h"' falla salas
caso lab/sur/sur.cpp '#include "../opciones.h"' falla salas
caso CMakeLists.txt 'target_link_libraries(quimeral_lab_sur PUBLIC quimeral_lab_norte)' falla salas
caso CMakeLists.txt 'target_link_libraries(quimeral_lab_sur PUBLIC quimeral_lab)' falla salas

if [ "$fallos" -ne 0 ]; then
  echo "$fallos case(s) failed"
  exit 1
fi
echo "layer check: every planted case as expected"
