"""The module's messages follow the environment's locale, as the program's do, although CPython
leaves LC_MESSAGES at "C": the same mistakes under an English and a Spanish locale."""

import os
import subprocess
import sys

import pytest

# The Spanish locale the build makes for the tests (no locale need be installed).
LOCPATH = os.environ.get("QUIMERAL_LOCPATH")

ERRORES = """
import warnings, quimeral, sys
warnings.simplefilter("always")
with warnings.catch_warnings(record=True) as avisos:
    s = quimeral.read_settings(sys.argv[1])
print(avisos[0].category.__name__, avisos[0].message)
s["iProbP"] = 500
try:
    quimeral.run(s, seed=1)
except ValueError as e:
    print("ValueError", str(e).splitlines()[-1])
"""


def mensajes(tmp_path, ejemplo, **entorno):
    archivo = tmp_path / "E.ini"
    archivo.write_text(ejemplo.read_text() + "iTotalOrgx = 3;\n")
    limpio = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "LOCPATH"))}
    p = subprocess.run([sys.executable, "-c", ERRORES, str(archivo)], env={**limpio, **entorno},
                       capture_output=True, text=True, timeout=120, check=False)
    assert p.returncode == 0, p.stderr
    return p.stdout.splitlines()


@pytest.mark.skipif(LOCPATH is None, reason="QUIMERAL_LOCPATH names the tests' Spanish locale")
@pytest.mark.parametrize(
    "entorno, esperado",
    [
        ({"LANG": "C.UTF-8"}, ["SettingsWarning {0}:{1}: unknown key 'iTotalOrgx': it sets nothing;"
                               " did you mean iTotalOrg?",
                               "ValueError iProbP = 500, must be between 0 and 99 when"
                               " iTotalAmb = 10 is not 0"]),
        ({"LANG": "es_ES.UTF-8"}, ["SettingsWarning {0}:{1}: clave desconocida 'iTotalOrgx': no"
                                   " asigna nada; quiza quiso decir iTotalOrg",
                                   "ValueError iProbP = 500, debe estar entre 0 y 99 con"
                                   " iTotalAmb = 10 distinto de 0"]),
        ({"LC_ALL": "es_ES.UTF-8", "LANG": "C.UTF-8"}, None),
        ({"LC_MESSAGES": "es_ES.UTF-8", "LANG": "C.UTF-8"}, None),
    ],
)
def test_the_locale_of_the_environment_picks_the_language(tmp_path, ejemplo, entorno, esperado):
    obtenido = mensajes(tmp_path, ejemplo, LOCPATH=LOCPATH, **entorno)
    archivo = str(tmp_path / "E.ini")
    if esperado is None:  # the Spanish of LANG=es_ES.UTF-8, by another variable
        esperado = mensajes(tmp_path, ejemplo, LOCPATH=LOCPATH, LANG="es_ES.UTF-8")
    else:
        linea = len(ejemplo.read_text().splitlines()) + 1
        esperado = [l.format(archivo, linea) for l in esperado]
    assert obtenido == esperado


# Reasons the package itself gives, and one of the module's own, under each language.
RAZONES = """
import pandas as pd, quimeral, sys
s = quimeral.read_settings(sys.argv[1])
for llamar in [lambda: quimeral.check_settings(dict(s, iTotalOrgx=3)),
               lambda: quimeral.run(s, seed=-1),
               lambda: quimeral.experiment(s, design={"iTotalOrg": ["x"]}),
               lambda: quimeral.survival_plot(pd.DataFrame({"seed": [1], "ends_after": [2.5]}))]:
    try:
        llamar()
    except ValueError as e:
        print(e)
"""


@pytest.mark.skipif(LOCPATH is None, reason="QUIMERAL_LOCPATH names the tests' Spanish locale")
@pytest.mark.parametrize("lengua, esperado", [
    ("C.UTF-8", ["unknown key 'iTotalOrgx'; did you mean iTotalOrg?",
                 "seed -1: expected a whole number from 0 to 4294967295",
                 "design: row 0, column iTotalOrg: 'x' is not a 32-bit whole number"
                 " (-2147483648 to 2147483647)",
                 "survival_plot: ends_after 2.5 in row 0: expected a whole number of lines from 0"
                 " to 18446744073709551615, or NA"]),
    ("es_ES.UTF-8", ["la clave 'iTotalOrgx' no existe (quiza iTotalOrg)",
                     "seed -1: un entero de 0 a 4294967295",
                     "design: fila 0, columna iTotalOrg: 'x' no es un entero de 32 bits"
                     " (-2147483648 a 2147483647)",
                     "survival_plot: ends_after 2.5 (fila 0): se espera un numero entero de"
                     " lineas, de 0 a 18446744073709551615, o NA"]),
])
def test_the_packages_own_reasons_follow_the_locale(ejemplo, lengua, esperado):
    limpio = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "LOCPATH"))}
    p = subprocess.run([sys.executable, "-c", RAZONES, str(ejemplo)],
                       env={**limpio, "LOCPATH": LOCPATH, "LANG": lengua},
                       capture_output=True, text=True, timeout=120, check=False)
    assert p.returncode == 0, p.stderr
    assert p.stdout.splitlines() == esperado
