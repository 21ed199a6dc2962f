"""The doors' edges: calls at once on several threads, values that are not
what a door takes, and inputs too large to list."""

import json
import os
import re
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pandas as pd
import pytest

import quimeral
from conftest import RAIZ


class Fallo(Exception):
    pass


def test_a_failing_call_leaves_a_concurrent_one_alone(ejemplo):
    seeds = range(1, 40001)
    a_empezo, b_fallo = threading.Event(), threading.Event()
    a_tras_b = []  # A's runs done as it learns that B failed
    resultado = {}

    def avance_de_a(hechas, total):
        a_empezo.set()
        if b_fallo.is_set() and not a_tras_b:
            a_tras_b.append(hechas)

    def a():
        try:
            resultado["a"] = quimeral.sweep(ejemplo, seeds, jobs=2, progress=avance_de_a)
        except BaseException as e:  # told below, not lost on the thread
            resultado["a"] = e

    def avance_de_b(hechas, total):
        raise Fallo("la barra de B")

    hilo = threading.Thread(target=a)
    hilo.start()
    try:
        assert a_empezo.wait(timeout=60)
        with pytest.raises(Fallo):
            quimeral.sweep(ejemplo, seeds, jobs=2, progress=avance_de_b)
        b_fallo.set()
    finally:
        hilo.join(timeout=120)
    assert not hilo.is_alive()
    filas = resultado["a"]
    assert isinstance(filas, pd.DataFrame), repr(filas)
    assert list(filas["seed"]) == list(seeds)
    # A was still at work when B failed, or this proved nothing.
    assert a_tras_b and a_tras_b[0] < len(seeds)


@pytest.mark.parametrize("final", [-1.0, 1e30, 2.5, float("inf"), 2.0**64])
def test_survival_plot_takes_only_whole_lines(final):
    filas = pd.DataFrame({"seed": [1, 2, 3], "ends_after": [4.0, final, float("nan")]})
    with pytest.raises(ValueError, match="ends_after"):
        quimeral.survival_plot(filas)


@pytest.mark.parametrize("como", [
    dict(vary={}),
    dict(vary={}, plot=False),
    dict(design=pd.DataFrame(index=range(3))),  # rows, and no key
])
def test_a_design_of_no_keys_is_refused(ejemplo, como):
    with pytest.raises(ValueError):
        quimeral.experiment(ejemplo, seed=1, **como)


def test_a_tuple_is_a_range_only_where_ranges_are_sampled(ejemplo):
    for par in [(10, 20), (20, 10)]:
        with pytest.raises(ValueError, match=r"\[A, B\]"):
            quimeral.experiment(ejemplo, vary={"iTotalOrg": par}, seed=1, plot=False)
    dos = quimeral.experiment(ejemplo, vary={"iTotalOrg": [10, 20]}, seed=1, plot=False)
    assert list(dos.rows["iTotalOrg"]) == [10, 20]
    muestra = quimeral.experiment(ejemplo, vary={"iTotalOrg": (10, 20)}, sample=4, seed=1,
                                  plot=False)
    assert muestra.rows["iTotalOrg"].between(10, 20).all() and len(muestra.rows) == 4


def test_a_range_is_counted_before_it_is_listed(ejemplo, tmp_path):
    # Under an address-space limit no list of 2**33 values could be made:
    # the refusal must come from the range's ends.
    guion = tmp_path / "rangos.py"
    guion.write_text(textwrap.dedent(f"""
        import json, resource, quimeral
        tope = 2 * 1024**3
        resource.setrlimit(resource.RLIMIT_AS, (tope, tope))
        dichos = []
        for r in [range(0, 2**33), range(0, 2**31 - 1), range(0, 1048577)]:
            try:
                quimeral.experiment({str(ejemplo)!r}, vary={{"iTotalOrg": r}}, seed=1)
                dichos.append(None)
            except ValueError as e:
                dichos.append(str(e))
        print(json.dumps(dichos))
    """))
    p = subprocess.run([sys.executable, str(guion)], capture_output=True, text=True, timeout=120,
                       check=False)
    assert p.returncode == 0, p.stderr[-2000:]
    dichos = json.loads(p.stdout)
    assert all(d is not None and len(d) < 200 for d in dichos), dichos
    assert "8589934591" in dichos[0] and "1048577 values" in dichos[2]


def test_a_list_too_long_is_refused_with_a_short_message(ejemplo):
    with pytest.raises(ValueError) as e:
        quimeral.experiment(ejemplo, vary={"iTotalOrg": list(range(1048577))}, seed=1)
    assert len(str(e.value)) < 200 and "1048577" in str(e.value)


def test_lines_go_as_far_as_the_program_takes(sin_fin):
    r = quimeral.run(sin_fin, 1, lines=2**64 - 1, until_steady=True, pictures=False)
    assert r.summary["cycles"] == r.summary["steady_from"] == 0
    with pytest.raises(ValueError, match="from 0 to 18446744073709551615"):
        quimeral.run(sin_fin, 1, lines=2**64)


def test_ctrl_c_stops_every_call_in_flight(tmp_path, ejemplo):
    guion = tmp_path / "dos.py"
    guion.write_text(textwrap.dedent(f"""
        import sys, threading, quimeral
        largo = dict(vary={{"iTotalOrg": "1:100000"}}, replicates=1000, seed=1)
        visto = []
        def otra():
            try:
                quimeral.experiment({str(ejemplo)!r}, **largo)
                visto.append("termino")
            except BaseException as e:
                visto.append(type(e).__name__)
        hilo = threading.Thread(target=otra)
        hilo.start()
        print("empieza", flush=True)
        try:
            quimeral.experiment({str(ejemplo)!r}, **largo)
            print("termino")
        except KeyboardInterrupt:
            hilo.join(timeout=30)
            print("interrumpido", *visto, flush=True)
            sys.exit(7)
    """))
    p = subprocess.Popen([sys.executable, str(guion)], stdout=subprocess.PIPE, text=True)
    try:
        assert p.stdout.readline() == "empieza\n"
        time.sleep(1.0)  # both well into their runs
        assert p.poll() is None
        p.send_signal(signal.SIGINT)
        salida, _ = p.communicate(timeout=60)
    finally:
        p.kill()
        p.wait(timeout=30)
    assert (p.returncode, salida) == (7, "interrumpido KeyboardInterrupt\n")


# Each door that takes a key's value or a count, given a whole number as an int and as another
# type: the same result from 10.0 (numpy's too), a ValueError naming the value from a text or a
# fraction, never a TypeError.
PUERTAS = [
    ("setting", lambda e, v: quimeral.check_settings(dict(quimeral.read_settings(e), iTotalOrg=v))),
    ("seed", lambda e, v: quimeral.run(e, v, pictures=False).summary["seed"]),
    ("seeds", lambda e, v: quimeral.sweep(e, [v, 2])),
    ("lines", lambda e, v: quimeral.run(e, 1, lines=v, pictures=False).stats),
    ("jobs", lambda e, v: quimeral.sweep(e, [1, 2], jobs=v)),
    ("vary", lambda e, v: quimeral.experiment(e, vary={"iTotalOrg": [v, 12]}, seed=1,
                                              plot=False).rows),
    ("replicates", lambda e, v: quimeral.experiment(e, vary={"iTotalOrg": [8]}, replicates=v,
                                                    seed=1, plot=False).rows),
    ("sample", lambda e, v: quimeral.experiment(e, vary={"iTotalOrg": (5, 30)}, sample=v,
                                                seed=1, plot=False).rows),
    ("design", lambda e, v: quimeral.experiment(e, design={"iTotalOrg": [v, 12]}, seed=1,
                                                plot=False).rows),
    ("n", lambda e, v: quimeral.sensitivity(e, vary={"iTotalOrg": (5, 30)}, method="morris",
                                            n=v, seed=1, plot=False).indices),
]


def _igual(a, b):
    if isinstance(a, pd.DataFrame):
        pd.testing.assert_frame_equal(a, b)
    else:
        assert a == b


@pytest.mark.parametrize("puerta, llamar", PUERTAS, ids=[p[0] for p in PUERTAS])
def test_a_whole_number_is_one_whatever_its_type(ejemplo, puerta, llamar):
    entero = llamar(ejemplo, 3)
    for otro in (3.0, np.float64(3), np.int16(3)):
        _igual(llamar(ejemplo, otro), entero)
    for malo in ("3", 3.5, True):
        with pytest.raises(ValueError, match=re.escape(repr(malo))):
            llamar(ejemplo, malo)


def test_a_run_without_a_seed_takes_the_clocks_next_second(ejemplo):
    antes = int(time.time())
    r = quimeral.run(ejemplo, pictures=False)
    despues = int(time.time())
    assert antes < r.summary["seed"] <= despues
    pd.testing.assert_frame_equal(r.fates, quimeral.run(ejemplo, r.summary["seed"],
                                                        pictures=False).fates)


def test_a_bad_design_frame_names_its_row_and_column(ejemplo):
    diseno = pd.DataFrame({"iTotalOrg": [10, 20, 30], "iMaxMatTip": [1.0, 2.5, 3.0],
                           "iTotalOrgz": [1, 2, 3]}, index=[7, 8, 9])
    with pytest.raises(ValueError) as e:
        quimeral.experiment(ejemplo, design=diseno.assign(iTotalOrg=[10, "x", 2**31]), seed=1)
    assert e.value.reasons == [
        "design: row 8, column iTotalOrg: 'x' is not a 32-bit whole number"
        " (-2147483648 to 2147483647)",
        "design: row 8, column iMaxMatTip: 2.5 is not a 32-bit whole number"
        " (-2147483648 to 2147483647)",
        "design: column 'iTotalOrgz': unknown key; did you mean iTotalOrg?",
    ]
    bien = quimeral.experiment(ejemplo, design=diseno.drop(columns="iTotalOrgz").iloc[[0, 2]],
                               seed=1, plot=False)
    assert bien.rows[["iTotalOrg", "iMaxMatTip"]].values.tolist() == [[10, 1], [30, 3]]


@pytest.mark.parametrize("carpeta", [".", "examples/notebooks", "python/tests", "examples/sweep"])
def test_the_notebook_finds_its_examples_from_any_working_folder(carpeta):
    cuaderno = json.loads((RAIZ / "examples" / "notebooks" / "quimeral.ipynb").read_text())
    primera = next("".join(c["source"]) for c in cuaderno["cells"] if c["cell_type"] == "code")
    entorno = {k: v for k, v in os.environ.items() if k != "QUIMERAL_EXAMPLES"}
    p = subprocess.run([sys.executable, "-c", primera + "\nprint(settings.source)"],
                       cwd=RAIZ / carpeta, env=entorno, capture_output=True, text=True,
                       timeout=120, check=False)
    assert p.returncode == 0, p.stderr[-2000:]
    assert p.stdout.strip() == str(RAIZ / "examples" / "Quimeral.ini")
