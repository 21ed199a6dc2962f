#!/usr/bin/python3
"""How closely the runs of two points pair up under the same seeds.

For each setting key, one step of its value (both worlds otherwise alike),
the same seeds at both: the correlation across seeds of what the two worlds
give, and the share of seeds whose `immortal` count is the same. A key whose
change alters how many draws come before a part of the world re-draws that
part and all after it: its pairs are no closer than independent worlds.

  bench/pareo.py build/release/quimeral examples/Quimeral.ini
"""

import argparse
import csv
import io
import math
import subprocess

# The world every pair starts from (the shipped settings, with recipes of up
# to two of each type so that some runs never end), and each key's step,
# with what the order of the draws keeps of the world: environments, then
# material types, materials, species and organisms, each from the one
# sequence of draws.
BASE = ["--set", "iMaxMatTip=2"]
PASOS = [
    ("(none: other seeds)", [], []),
    ("iXmax", ["iXmax=100"], ["iXmax=101"]),
    ("iTotalAmb", ["iTotalAmb=10"], ["iTotalAmb=11"]),
    ("iLongExprAmb", ["iLongExprAmb=20"], ["iLongExprAmb=22"]),
    ("iProbN, iProbP", ["iProbN=40", "iProbP=10"], ["iProbN=39", "iProbP=11"]),
    ("iTotalTip", ["iTotalTip=5"], ["iTotalTip=6"]),
    ("iLongExprTip", ["iLongExprTip=14"], ["iLongExprTip=16"]),
    ("iTotalMat", ["iTotalMat=300"], ["iTotalMat=301"]),
    ("iTotalEsp", ["iTotalEsp=4"], ["iTotalEsp=5"]),
    ("iTolVivoMax", ["iTolVivoMax=10"], ["iTolVivoMax=11"]),
    ("iTipMatEsp", ["iTipMatEsp=3"], ["iTipMatEsp=2"]),
    ("iMaxMatTip", ["iMaxMatTip=2"], ["iMaxMatTip=3"]),
    ("iTotalOrg", ["iTotalOrg=20"], ["iTotalOrg=21"]),
]


def barrido(quimeral, ajustes, valores, semillas, primera=1):
    extra = []
    for v in valores:
        extra += ["--set", v]
    salida = subprocess.run(
        [quimeral, "--seed", str(primera), "--replicates", str(semillas), "--no-progress"] + BASE + extra + [ajustes],
        check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(salida)))


def correlacion(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    sa = math.sqrt(sum((x - ma) ** 2 for x in a))
    sb = math.sqrt(sum((y - mb) ** 2 for y in b))
    return sum((x - ma) * (y - mb) for x, y in zip(a, b)) / (sa * sb) if sa and sb else float("nan")


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("quimeral")
    a.add_argument("ajustes")
    a.add_argument("--seeds", type=int, default=300)
    o = a.parse_args()
    print("| key | from → to | corr. `immortal` | corr. `longest_life` | corr. never ends | same `immortal` |")
    print("|---|---|---|---|---|---|")
    for clave, de, a_ in PASOS:
        x = barrido(o.quimeral, o.ajustes, de, o.seeds)
        # The first row: the same world under seeds of its own, the pairing
        # of independent runs.
        y = barrido(o.quimeral, o.ajustes, a_, o.seeds, 1 if de else 1 + o.seeds)
        inm = correlacion([int(f["immortal"]) for f in x], [int(f["immortal"]) for f in y])
        vida = [(int(f["longest_life"] or 0), int(g["longest_life"] or 0)) for f, g in zip(x, y)]
        larga = correlacion([p for p, _ in vida], [q for _, q in vida])
        nunca = correlacion([f["ends_after"] == "" for f in x], [g["ends_after"] == "" for g in y])
        iguales = sum(f["immortal"] == g["immortal"] for f, g in zip(x, y)) / len(x)
        print(f"| {clave} | {' '.join(de) or 'seeds 1…'} → {' '.join(a_) or f'seeds {1 + o.seeds}…'} | {inm:.2f} | {larga:.2f} | {nunca:.2f} "
              f"| {iguales:.2f} |", flush=True)


if __name__ == "__main__":
    main()
