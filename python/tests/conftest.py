"""What the tests share: the built program, to compare every door with, and
the example settings."""

import os
import pathlib
import re
import subprocess

import pytest

RAIZ = pathlib.Path(__file__).resolve().parents[2]
EJEMPLOS = pathlib.Path(os.environ.get("QUIMERAL_EXAMPLES", RAIZ / "examples"))
PROGRAMA = os.environ.get("QUIMERAL_BIN", str(RAIZ / "build" / "release" / "quimeral"))

# Worlds that never end: one organism with no materials, whose stability
# never moves.
SIN_FIN = "iTotalEsp = 1;\niTotalOrg = 1;\niTipMatEsp = 0;\niTolVivoMin = -1;\niTolVivoMax = 1;\n"


def pytest_configure(config):
    # Files written for a test set only the keys it needs.
    config.addinivalue_line("filterwarnings", "ignore::quimeral.SettingsWarning")


def quimeral(*args, cwd=None, timeout=120):
    """The program with these arguments: (status, stdout bytes, stderr text)."""
    p = subprocess.run(
        [PROGRAMA, *map(str, args)], cwd=cwd, capture_output=True, timeout=timeout, check=False
    )
    return p.returncode, p.stdout, p.stderr.decode("latin-1")


def motivos(stderr, que):
    """The reasons of the program's lines ``quimeral: QUE: REASON``."""
    prefijo = f"quimeral: {que}: "
    return [l[len(prefijo) :] for l in stderr.splitlines() if l.startswith(prefijo)]


def sin_libres(reasons):
    """Reasons with the free memory they name left out: it moves between
    two looks."""
    return [re.sub(r"(libres|has) \d+ MB", r"\1 N MB", r) for r in reasons]


@pytest.fixture
def ejemplo():
    return EJEMPLOS / "Quimeral.ini"


@pytest.fixture
def referencia():
    return EJEMPLOS / "referencia.ini"


@pytest.fixture
def sin_fin(tmp_path):
    p = tmp_path / "sin_fin.ini"
    p.write_text(SIN_FIN)
    return p
