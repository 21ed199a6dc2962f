"""The doors' edges: calls at once on several threads, values that are not
what a door takes, and inputs too large to list."""

import json
import resource
import subprocess
import sys
import textwrap
import threading

import pandas as pd
import pytest

import quimeral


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
