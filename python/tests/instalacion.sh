#!/bin/sh
# The README's install of the package alone, into a scratch prefix, then its
# uninstall: the package lands where the interpreter looks under the prefix,
# works from there alone (in Spanish too, from the catalog installed with
# it), and the uninstall leaves no file behind.
#   instalacion.sh PREFIX CMAKE BUILD SITE PYTHON SETTINGS LOCPATH UNINSTALL_SCRIPT
set -eu
unset LC_ALL LC_MESSAGES LANGUAGE
prefijo=$1 cmake=$2 obra=$3 sitio=$4 python=$5 ajustes=$6 locpath=$7 desinstalar=$8
rm -rf "$prefijo"
"$cmake" --install "$obra" --component python --prefix "$prefijo" >/dev/null
cd /
PYTHONPATH="$prefijo/$sitio" "$python" -c '
import quimeral, sys
assert quimeral.__file__.startswith(sys.argv[1]), quimeral.__file__
assert len(quimeral.sweep(sys.argv[2], [1, 2])) == 2
' "$prefijo" "$ajustes"
motivo=$(PYTHONPATH="$prefijo/$sitio" LOCPATH="$locpath" LANG=es_ES.UTF-8 "$python" -c '
import quimeral
try:
    quimeral.run({}, 1)
except ValueError as e:
    print(e.reasons[0])
')
[ "$motivo" = "iXmin: falta" ] || { echo "the installed package said: $motivo" >&2; exit 1; }
"$cmake" -DMANIFIESTO="$obra/install_manifest_python.txt" -P "$desinstalar" >/dev/null
left=$(find "$prefijo" -type f)
[ -z "$left" ] || { echo "left after the uninstall: $left" >&2; exit 1; }
