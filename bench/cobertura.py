#!/usr/bin/python3
"""How often the 95 % intervals of an --until-ci experiment hold the truth.

For each world: its truth from one very large seed sweep; then many
one-point experiments under --until-ci / --until-ci-share, each on seeds of
its own, and as many of a fixed number of runs (the two-stage mean, rounded),
all run by the real program. Printed: the coverage of both intervals, the
bias of both estimates in standard errors, the runs made, how the targets
ended, and any interval of zero width. Under a target the figures are
those of the runs after the pilot, so "mean runs" counts those.

  bench/cobertura.py build/release/quimeral examples/Quimeral.ini
"""

import argparse
import concurrent.futures
import csv
import io
import math
import os
import subprocess
import tempfile

# Two worlds of the shipped settings: most runs never end in the first,
# none in the second (where the share's truth is exactly 0).
MUNDOS = [
    ("A", ["--set", "iTotalOrg=10", "--set", "iMaxMatTip=2"], ["--until-ci", "1", "--until-ci-share", "0.1"]),
    ("B", ["--set", "iTotalOrg=10", "--set", "iMaxMatTip=1"], ["--until-ci", "0.5", "--until-ci-share", "0.05"]),
]
MAXIMO = 4000  # --replicates K: the most runs a point gets
PRIMERA = 10_000_000  # the experiments' seeds start past the truth's


def verdad(quimeral, ajustes, iniciales, corridas, hilos):
    """Never-end share and mean ends_after over `corridas` seeds from 1."""
    salida = subprocess.run(
        [quimeral, "--seed", "1", "--replicates", str(corridas), "-j", str(hilos)] + iniciales + [ajustes],
        check=True, capture_output=True, text=True).stdout
    eternas = finales = suma = cuadrados = 0
    for fila in csv.DictReader(io.StringIO(salida)):
        if fila["ends_after"] == "":
            eternas += 1
        else:
            x = int(fila["ends_after"])
            finales += 1
            suma += x
            cuadrados += x * x
    n = eternas + finales
    media = suma / finales if finales else math.nan
    sd = math.sqrt((cuadrados - suma * suma / finales) / (finales - 1)) if finales > 1 else 0.0
    return {"n": n, "parte": eternas / n, "media": media,
            "se_parte": math.sqrt(eternas / n * (1 - eternas / n) / n),
            "se_media": sd / math.sqrt(finales) if finales else 0.0}


def experimento(args):
    quimeral, ajustes, iniciales, extra, semilla, replicas = args
    with tempfile.TemporaryDirectory() as d:
        agregado = os.path.join(d, "agg.csv")
        subprocess.run(
            [quimeral, "--seed", str(semilla), "--vary", "iXmin=0", "--replicates", str(replicas),
             "--aggregate", agregado, "--no-progress", "-j", "1"] + extra + iniciales + [ajustes],
            check=True, stdout=subprocess.DEVNULL)
        with open(agregado, newline="") as f:
            return next(csv.DictReader(f))


def correr(quimeral, ajustes, iniciales, extra, replicas, cuantos, desde, hilos):
    trabajos = [(quimeral, ajustes, iniciales, extra, desde + i * replicas, replicas) for i in range(cuantos)]
    with concurrent.futures.ThreadPoolExecutor(hilos) as p:
        return list(p.map(experimento, trabajos))


def numero(s):
    return float(s) if s != "" else None


def resumir(filas, real):
    """Coverage and bias of both intervals over the experiments."""
    r = {"exp": len(filas), "runs": sum(int(f["runs"]) for f in filas) / len(filas)}
    for nombre, media, bajo, alto, verdadero, se_verdad in (
            ("t", "ends_after_mean", "ends_after_low", "ends_after_high", real["media"], real["se_media"]),
            ("w", "never_end", "never_end_low", "never_end_high", real["parte"], real["se_parte"])):
        con = [f for f in filas if numero(f[bajo]) is not None]
        r[nombre + "_sin"] = len(filas) - len(con)
        r[nombre + "_cero"] = sum(1 for f in con if numero(f[bajo]) == numero(f[alto]))
        r[nombre + "_cob"] = sum(1 for f in con if numero(f[bajo]) <= verdadero <= numero(f[alto])) / len(con)
        r[nombre + "_se_cob"] = math.sqrt(r[nombre + "_cob"] * (1 - r[nombre + "_cob"]) / len(con))
        v = [numero(f[media]) for f in filas if numero(f[media]) is not None]
        m = sum(v) / len(v)
        sd = math.sqrt(sum((x - m) ** 2 for x in v) / (len(v) - 1))
        se = math.sqrt(sd * sd / len(v) + se_verdad ** 2)
        r[nombre + "_sesgo"] = (m - verdadero) / se if se > 0 else 0.0
        r[nombre + "_media"], r[nombre + "_se"] = m, sd / math.sqrt(len(v))
    metas = {}
    for f in filas:
        metas[f["target"]] = metas.get(f["target"], 0) + 1
    r["metas"] = " ".join(f"{k} {v}" for k, v in sorted(metas.items()) if k)
    return r


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("quimeral")
    a.add_argument("ajustes", help="the settings file the worlds start from")
    a.add_argument("--experiments", type=int, default=2000)
    a.add_argument("--truth-runs", type=int, default=1_000_000)
    a.add_argument("-j", type=int, default=8)
    a.add_argument("--worlds", default="AB", help="which worlds (A, B or AB)")
    a.add_argument("--first-seed", type=int, default=PRIMERA,
                   help="the experiments' first seed (another gives another sample)")
    o = a.parse_args()
    print("| world | targets | rule | experiments | mean runs | t coverage | ends_after bias (SE) "
          "| t empty | Wilson coverage | share bias (SE) | two-stage − fixed (SE): ends_after / share "
          "| zero-width | targets |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for i, (nombre, iniciales, objetivos) in enumerate(MUNDOS):
        if nombre not in o.worlds:
            continue
        real = verdad(o.quimeral, o.ajustes, iniciales, o.truth_runs, o.j)
        desde = o.first_seed + i * 2 * o.experiments * MAXIMO
        dos = resumir(correr(o.quimeral, o.ajustes, iniciales, objetivos, MAXIMO, o.experiments,
                             desde, o.j), real)
        fijo_n = round(dos["runs"])
        fijo = resumir(correr(o.quimeral, o.ajustes, iniciales, [], fijo_n, o.experiments,
                              desde + o.experiments * MAXIMO, o.j), real)
        print(f"<!-- world {nombre}: share {real['parte']:.6f}, ends_after mean {real['media']:.6f} "
              f"over {real['n']} runs -->")
        for regla, r in (("two-stage", dos), (f"fixed n = {fijo_n}", fijo)):
            # The two-stage mean less the fixed-n one, in standard errors of
            # that difference: a bias the truth's own error cannot hide.
            par = ""
            if r is dos:
                par = " / ".join(
                    f"{(dos[k + '_media'] - fijo[k + '_media']) / math.hypot(dos[k + '_se'], fijo[k + '_se']):+.2f}"
                    if math.hypot(dos[k + '_se'], fijo[k + '_se']) > 0 else "+0.00" for k in ("t", "w"))
            print(f"| {nombre} | {' '.join(objetivos)} | {regla} | {r['exp']} | {r['runs']:.1f} "
                  f"| {r['t_cob']:.3f} ± {r['t_se_cob']:.3f} | {r['t_sesgo']:+.2f} | {r['t_sin']} "
                  f"| {r['w_cob']:.3f} ± {r['w_se_cob']:.3f} | {r['w_sesgo']:+.2f} | {par or '-'} "
                  f"| {r['t_cero'] + r['w_cero']} | {r['metas'] or '-'} |", flush=True)


if __name__ == "__main__":
    main()
