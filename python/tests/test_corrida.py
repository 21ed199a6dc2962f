"""run() against the program's files and output for the same world."""

import csv
import io
import json

import pandas as pd
import pytest

import quimeral
from conftest import motivos, quimeral as programa, sin_libres


def filas_csv(datos):
    """The program's CSV read by hand: None for an empty field."""
    lector = csv.reader(io.StringIO(datos.decode()))
    cabecera = next(lector)
    return cabecera, [[None if c == "" else c for c in fila] for fila in lector]


def como_filas(tabla):
    """A DataFrame's cells as the program's fields: None for NA, else text
    that reads back as the same number."""
    def campo(v):
        if v is pd.NA:
            return None
        return v

    return [[campo(v) for v in fila] for fila in tabla.astype(object).itertuples(index=False)]


def iguales(tabla, datos):
    cabecera, filas = filas_csv(datos)
    assert list(tabla.columns) == cabecera
    assert len(tabla) == len(filas)
    for nuestra, suya in zip(como_filas(tabla), filas):
        for a, b in zip(nuestra, suya):
            if b is None:
                assert a is None
            elif b.lstrip("-").isdigit():
                assert a == int(b)
            elif b[:1].isdigit() or b[:1] == "-":
                assert float(a) == float(b)
            else:
                assert a == b


def sobreviven(texto):
    """The organisms of each survivors line of the program's text."""
    lineas = [l for l in texto.splitlines() if l.startswith("Sobreviven:")]
    return [[int(p.strip("[]").split(",")[0]) for p in l.split()[1:]] for l in lineas]


CASOS = [
    # (settings, seed, lines, until_steady)
    ("ejemplo", 42, None, False),  # ends
    ("referencia", 7, None, False),  # never ends: stops when steady
    ("referencia", 7, 3, False),  # a cap before the end
    ("referencia", 7, 40, True),  # steady before the cap
    ("sin_fin", 1, 0, False),
]


@pytest.mark.parametrize("nombre, semilla, lineas, estable", CASOS)
def test_every_result_is_the_programs(request, tmp_path, nombre, semilla, lineas, estable):
    ini = request.getfixturevalue(nombre)
    r = quimeral.run(quimeral.read_settings(ini), semilla, lines=lineas, until_steady=estable,
                     text=True)
    opciones = ["--seed", semilla] + (["-n", lineas] if lineas is not None else [])
    opciones += ["--until-steady"] if estable else []
    archivos = {n: tmp_path / n for n in ("summary", "fates", "stats", "map", "plot")}
    estado, _, _ = programa("-q", *opciones, *[a for n, p in archivos.items() for a in (f"--{n}", p)], ini)
    assert estado == 0
    resumen = json.loads(archivos["summary"].read_text())
    assert resumen.pop("seconds") >= 0 and r.summary.pop("seconds") >= 0
    assert r.summary == resumen
    iguales(r.fates, archivos["fates"].read_bytes())
    iguales(r.stats, archivos["stats"].read_bytes())
    assert r.map.text == archivos["map"].read_text() and r.map._repr_svg_() == r.map.text
    assert r.plot.text == archivos["plot"].read_text()

    # The text of a run that prints, to the same line.
    if lineas is None and resumen["ends_after"] is None:
        opciones.append("--until-steady")
    estado, salida, _ = programa(*opciones, ini)
    assert estado == 0 and r.text.encode("latin-1") == salida
    por_linea = r.survivors.groupby("line")["organism"].apply(list).to_dict()
    assert set(por_linea) <= set(r.stats["line"])
    listas = [por_linea.get(k, []) for k in r.stats["line"]]
    assert listas == sobreviven(salida.decode("latin-1"))


def test_column_types_are_exact(referencia):
    r = quimeral.run(referencia, 7)
    assert r.summary["ends_after"] is None  # a world with immortals
    for tabla, columnas in ((r.fates, quimeral._tablas.FATES), (r.stats, quimeral._tablas.STATS)):
        assert {c: str(t) for c, t in tabla.dtypes.items()} == columnas
    assert r.fates["last_line"].isna().any() and not (r.fates["last_line"] == 0).all()
    assert str(r.survivors.dtypes["line"]) == "int64"
    cero = quimeral.run(referencia, 7, lines=0)
    assert list(cero.stats["line"]) == [0]


def test_a_line_far_away_is_an_int64(sin_fin):
    r = quimeral.run(sin_fin, 1, lines=10**12, until_steady=True)
    assert r.summary["cycles"] == r.summary["steady_from"] == 0
    assert quimeral.run(sin_fin, 1, lines=0).summary["stop"] == "cap"


def test_threads_give_the_same_world(referencia):
    uno = quimeral.run(referencia, 3, jobs=1, text=True)
    muchos = quimeral.run(referencia, 3, jobs=8, text=True)
    assert uno.text == muchos.text and uno.map.text == muchos.map.text
    pd.testing.assert_frame_equal(uno.fates, muchos.fates)


def test_errors_carry_the_programs_reasons(ejemplo):
    s = quimeral.read_settings(ejemplo)
    malos = dict(s, iTotalOrg=0, iTipMatEsp=99, iTotalTip=0)
    _, _, error = programa("--seed", 1, "--set", "iTotalOrg=0", "--set", "iTipMatEsp=99",
                           "--set", "iTotalTip=0", ejemplo)
    with pytest.raises(ValueError) as e:
        quimeral.run(malos, 1)
    assert e.value.reasons == motivos(error, f"settings refused ({ejemplo})")
    enorme = dict(s, iTotalOrg=2000000000, iTotalMat=2000000000)
    _, _, error = programa("--seed", 1, "--set", "iTotalOrg=2000000000", "--set",
                           "iTotalMat=2000000000", ejemplo)
    with pytest.raises(MemoryError) as e:
        quimeral.run(enorme, 1)
    assert sin_libres(e.value.reasons) == sin_libres(motivos(error, "not enough memory"))
    for semilla in (-1, 2**32):
        with pytest.raises(ValueError):
            quimeral.run(s, semilla)
