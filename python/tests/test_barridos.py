"""sweep() and experiment() against the program's rows and files."""

import io
import json
import re
import signal
import subprocess
import sys
import textwrap
import time

import pandas as pd
import pytest

import quimeral
from conftest import PROGRAMA, quimeral as programa
from test_corrida import iguales


def test_sweep_rows_are_the_programs(ejemplo, referencia):
    for ini in (ejemplo, referencia):
        estado, salida, _ = programa("--replicates", 40, "--seed", 5, ini)
        assert estado == 0
        filas = quimeral.sweep(ini, range(5, 45))
        iguales(filas, salida)
        assert filas["steady_from"].isna().any() or filas["ends_after"].isna().any()
    # Any iterable, in its order: the rows of those seeds.
    salteadas = quimeral.sweep(referencia, iter([44, 5, 17]))
    completas = quimeral.sweep(referencia, range(5, 45)).set_index("seed")
    pd.testing.assert_frame_equal(
        salteadas.set_index("seed"), completas.loc[[44, 5, 17]]
    )


def test_sweep_threads_and_errors(ejemplo):
    uno = quimeral.sweep(ejemplo, range(100), jobs=1)
    pd.testing.assert_frame_equal(uno, quimeral.sweep(ejemplo, range(100), jobs=7))
    with pytest.raises(ValueError) as e:
        quimeral.sweep(dict(quimeral.read_settings(ejemplo), iTotalOrg=0, iTotalTip=0), [1])
    assert len(e.value.reasons) > 1
    with pytest.raises(MemoryError):
        quimeral.sweep(dict(quimeral.read_settings(ejemplo), iTotalMat=2000000000), [1])
    with pytest.raises(ValueError):
        quimeral.sweep(ejemplo, [2**32])
    assert len(quimeral.sweep(ejemplo, [])) == 0


def test_seeds_from_2_31_are_told_to_repeat_worlds(ejemplo):
    with pytest.warns(RuntimeWarning, match="2147483648"):
        filas = quimeral.sweep(ejemplo, [5, 2**31 + 5])
    assert filas.drop(columns="seed").iloc[0].equals(filas.drop(columns="seed").iloc[1])


def test_threads_are_cut_to_the_worlds_that_fit_together(tmp_path, ejemplo):
    # Under an address-space limit only a few 3-million-material worlds fit
    # beside their threads: the sweep runs on fewer threads, says so, and
    # its rows are still the program's.
    estado, salida, _ = programa("--replicates", 12, "--seed", 0, "--set", "iTotalMat=3000000",
                                 ejemplo)
    assert estado == 0
    guion = tmp_path / "limitado.py"
    guion.write_text(textwrap.dedent(f"""
        import resource, sys, warnings
        import quimeral
        s = dict(quimeral.read_settings({str(ejemplo)!r}), iTotalMat=3000000)
        vm = next(int(l.split()[1]) for l in open("/proc/self/status") if l.startswith("VmSize"))
        resource.setrlimit(resource.RLIMIT_AS, (vm * 1024 + (400 << 20), resource.RLIM_INFINITY))
        with warnings.catch_warnings(record=True) as avisos:
            warnings.simplefilter("always")
            filas = quimeral.sweep(s, range(12), jobs=8)
        for a in avisos:
            print(a.category.__name__, a.message, file=sys.stderr)
        sys.stdout.write(filas.to_csv(index=False))
    """))
    p = subprocess.run([sys.executable, str(guion)], capture_output=True, text=True, timeout=120)
    assert p.returncode == 0, p.stderr
    assert re.fullmatch(r"RuntimeWarning 8 worlds at once do not fit .*: "
                        r"(1 thread is|[2-7] threads are) used\n", p.stderr)
    iguales(pd.read_csv(io.StringIO(p.stdout), dtype="Int64"), salida)


def test_survival_plot_is_the_programs(tmp_path, ejemplo):
    plot = tmp_path / "plot.svg"
    estado, _, _ = programa("--replicates", 50, "--seed", 3, "--plot", plot, ejemplo)
    assert estado == 0
    filas = quimeral.sweep(ejemplo, range(3, 53))
    assert quimeral.survival_plot(filas, str(ejemplo)).text == plot.read_text()


DISENOS = [
    # (python arguments, program arguments)
    (dict(vary={"iTotalOrg": [10, 20, 40], "iMaxMatTip": "1:3"}),
     ["--vary", "iTotalOrg=10,20,40", "--vary", "iMaxMatTip=1:3"]),
    # A point that breaks a rule: rows that say refused.
    (dict(vary={"iTipMatEsp": range(2, 8, 2)}), ["--vary", "iTipMatEsp=2:6:2"]),
    (dict(vary={"iTotalOrg": (5, 60), "iTolVivoMax": (2, 30)}, sample=7, design_seed=3),
     ["--vary", "iTotalOrg=5:60", "--vary", "iTolVivoMax=2:30", "--sample", 7, "--design-seed", 3]),
    (dict(design=pd.DataFrame({"iTotalOrg": [7, 30], "iMaxMatTip": [2, 1]})), ["--design", "DISENO"]),
    (dict(vary={"iMaxMatTip": [1, 2]}, until_ci=1.5, lines=6),
     ["--vary", "iMaxMatTip=1,2", "--until-ci", 1.5, "-n", 6]),
    (dict(vary={"iTotalOrg": (5, 40), "iXmax": (20, 60)}, sample=14, plot_points=[13, 12]),
     ["--vary", "iTotalOrg=5:40", "--vary", "iXmax=20:60", "--sample", 14, "--plot-points", "13,12"]),
]


@pytest.mark.parametrize("python, opciones", DISENOS)
def test_experiment_files_are_the_programs(tmp_path, ejemplo, python, opciones):
    diseno = tmp_path / "diseno.csv"
    if "design" in python:
        python["design"].to_csv(diseno, index=False)
    opciones = [diseno if o == "DISENO" else o for o in opciones]
    f = {n: tmp_path / f"{n}.csv" for n in ("rows", "aggregate", "curves", "summary", "plot")}
    estado, _, _ = programa(
        "--seed", 11, "--replicates", 40, *opciones, "--output", f["rows"], "--aggregate",
        f["aggregate"], "--curves", f["curves"], "--summary", f["summary"], "--plot", f["plot"],
        ejemplo,
    )
    assert estado == 0
    x = quimeral.experiment(ejemplo, seed=11, replicates=40, **python)
    filas = x.rows.assign(status=x.rows["status"].astype(str))
    iguales(filas, f["rows"].read_bytes())
    iguales(x.aggregate, f["aggregate"].read_bytes())
    iguales(x.curves, f["curves"].read_bytes())
    assert x.plot.text == f["plot"].read_text()
    resumen = json.loads(f["summary"].read_text())
    for d in (resumen, x.summary):
        del d["seconds"], d["design"]["hash"]
        d["design"].pop("file", None)
    assert x.summary == resumen
    if opciones[1] == "iTipMatEsp=2:6:2":
        assert (x.rows["status"] == "refused").any() and x.rows["ends_after"].isna().any()
        assert x.aggregate["never_end"].isna().any()


@pytest.mark.parametrize("como, dice", [
    (dict(plot_points="14"), "no point 14; the design has 14 points, 0 to 13"),
    (dict(plot_points=range(13)), "more than 12 points"),
    (dict(plot_points=[2, 2]), "point 2 is named twice"),
    (dict(plot_points=[1.5]), "plot_points 1.5: expected a whole number"),
    (dict(plot_points=3), "plot_points 3: expected a text"),
    (dict(plot_points="1", plot=False), "plot_points needs plot=True"),
])
def test_plot_points_refused(ejemplo, como, dice):
    with pytest.raises(ValueError, match=re.escape(dice)):
        quimeral.experiment(ejemplo, vary={"iTotalOrg": (5, 40), "iXmax": (20, 60)}, sample=14,
                            seed=1, **como)


def test_statuses_are_one_category_in_rows_and_aggregate(ejemplo):
    x = quimeral.experiment(ejemplo, vary={"iTipMatEsp": [2, 99]}, seed=1, plot=False)
    for tabla in (x.rows, x.aggregate):
        assert isinstance(tabla["status"].dtype, pd.CategoricalDtype)
        assert list(tabla["status"].cat.categories) == ["ok", "refused", "memory"]
    assert list(x.aggregate["status"]) == ["ok", "refused"]


def test_experiment_threads_give_the_same_rows(ejemplo):
    a = quimeral.experiment(ejemplo, vary={"iTotalOrg": "5:50:5"}, replicates=15, seed=2, jobs=1)
    b = quimeral.experiment(ejemplo, vary={"iTotalOrg": "5:50:5"}, replicates=15, seed=2, jobs=6)
    pd.testing.assert_frame_equal(a.rows, b.rows)
    pd.testing.assert_frame_equal(a.aggregate, b.aggregate)
    pd.testing.assert_frame_equal(a.curves, b.curves)


def test_a_bad_design_gives_the_programs_reason(ejemplo):
    with pytest.raises(ValueError) as e:
        quimeral.experiment(ejemplo, vary={"iTotalOrgs": "1:3"})
    assert "iTotalOrgs" in str(e.value)
    with pytest.raises(ValueError):
        quimeral.experiment(ejemplo, vary={"iTotalOrg": (1, 3)}, sample=10)


def test_progress_counts_every_run(ejemplo):
    vistos = []
    quimeral.experiment(ejemplo, vary={"iTotalOrg": [5, 9]}, replicates=50, seed=1,
                        progress=lambda hechas, total: vistos.append((hechas, total)))
    assert vistos and vistos[-1] == (100, 100)


def test_ctrl_c_stops_a_long_experiment_at_once(tmp_path, ejemplo):
    guion = tmp_path / "largo.py"
    guion.write_text(textwrap.dedent(f"""
        import sys, quimeral
        print("empieza", flush=True)
        try:
            quimeral.experiment({str(ejemplo)!r}, vary={{"iTotalOrg": "1:100000"}},
                                replicates=1000, seed=1)
        except KeyboardInterrupt:
            print("interrumpido", flush=True)
            sys.exit(7)
        print("termino", flush=True)
    """))
    p = subprocess.Popen([sys.executable, str(guion)], stdout=subprocess.PIPE, text=True)
    try:
        assert p.stdout.readline() == "empieza\n"
        time.sleep(1.0)  # well into the runs
        assert p.poll() is None
        antes = time.monotonic()
        p.send_signal(signal.SIGINT)
        salida, _ = p.communicate(timeout=30)
        tardo = time.monotonic() - antes
    finally:
        p.kill()
        p.wait(timeout=30)
    assert p.returncode == 7 and salida == "interrumpido\n"
    assert tardo < 5  # the test's own bound; the benchmark says how fast
