"""sensitivity() against the program's files for the same command."""

import json

import pytest

import quimeral
from conftest import motivos, quimeral as programa
from test_corrida import iguales

RANGOS = {"iTotalOrg": (10, 60), "iMaxMatTip": (1, 4), "iTipMatEsp": (1, 3)}

CASOS = [
    # (python arguments, program arguments)
    (dict(method="sobol", n=48), ["--sobol", 48]),
    (dict(method="sobol", n=16, bootstrap=0, design_seed=9), ["--sobol", 16, "--bootstrap", 0,
                                                              "--design-seed", 9]),
    (dict(method="morris", n=12, levels=6, bootstrap=200),
     ["--morris", 12, "--levels", 6, "--bootstrap", 200]),
    # Too few trajectories: every row says so, and its indices are NA.
    (dict(method="morris", n=1), ["--morris", 1]),
]


@pytest.mark.parametrize("python, opciones", CASOS)
def test_indices_and_files_are_the_programs(tmp_path, ejemplo, python, opciones):
    f = {n: tmp_path / n for n in ("rows", "aggregate", "summary", "sensitivity", "plot")}
    variaciones = [a for k, (lo, hi) in RANGOS.items() for a in ("--vary", f"{k}={lo}:{hi}")]
    estado, _, error = programa(
        "--seed", 3, "--replicates", 5, *variaciones, *opciones,
        *[a for n, p in f.items() for a in ("--output" if n == "rows" else f"--{n}", p)], ejemplo,
    )
    assert estado == 0, error
    x = quimeral.sensitivity(ejemplo, vary=RANGOS, seed=3, replicates=5, **python)
    iguales(x.indices, f["sensitivity"].read_bytes())
    iguales(x.rows.assign(status=x.rows["status"].astype(str)), f["rows"].read_bytes())
    iguales(x.aggregate, f["aggregate"].read_bytes())
    assert x.plot.text == f["plot"].read_text() and x._repr_svg_() == x.plot.text
    resumen = json.loads(f["summary"].read_text())
    for d in (resumen, x.summary):
        del d["seconds"]
    assert x.summary == resumen and resumen["design"]["kind"] == python["method"]
    # A row has its indices or a note saying why not (NA, not 0, for them).
    notas = x.indices["note"]
    assert (notas.isna() == x.indices.iloc[:, 2].notna()).all()
    if python["n"] == 1:
        assert (notas == "too few trajectories").all()
    else:
        assert notas.isna().sum() > len(notas) / 2
    if python.get("bootstrap") == 0:
        assert x.indices["S1_low"].isna().all()


def test_threads_give_the_same_indices(ejemplo):
    a = quimeral.sensitivity(ejemplo, vary=RANGOS, n=32, replicates=3, seed=1, jobs=1)
    b = quimeral.sensitivity(ejemplo, vary=RANGOS, n=32, replicates=3, seed=1, jobs=5)
    assert a.indices.equals(b.indices) and a.rows.equals(b.rows)


def test_designs_that_cannot_be_made(ejemplo):
    # The program's own reason for a Morris grid of odd levels.
    _, _, error = programa("--vary", "iTotalOrg=10:60", "--morris", 4, "--levels", 3, ejemplo)
    with pytest.raises(ValueError) as e:
        quimeral.sensitivity(ejemplo, vary={"iTotalOrg": (10, 60)}, method="morris", n=4, levels=3)
    assert e.value.reasons == [f"--morris: {m}" for m in motivos(error, "--morris")] != []
    for malo in (
        dict(vary={"iTotalOrg": [10, 20, 30]}, n=8),  # a list, not a range
        dict(vary={"iTotalOrg": (10, 60)}),  # no n
        dict(vary={"iTotalOrg": (10, 60)}, n=8, method="fast"),
        dict(vary={"iTotalOrg": (10, 60)}, n=8, levels=4),  # levels are Morris's
        dict(vary={"iTotalOrg": (10, 60)}, n=8, bootstrap=10**7),
        dict(vary={}, n=8),
    ):
        with pytest.raises(ValueError):
            quimeral.sensitivity(ejemplo, **malo)
