"""quimeral from Python: worlds, sweeps and experiments as pandas tables.

The lab's own C++ code runs in this process (no subprocess, no temporary
file) and gives the same numbers as the ``quimeral`` program's files, under
the same column names. The doors:

- ``read_settings``, ``write_settings``, ``check_settings``: settings files;
- ``run``: one world (its summary, fates, survivors, statistics, text, map
  and plot);
- ``sweep``: one settings, many seeds, a row per seed;
- ``experiment``: settings varied over a design, replicates at each point.

Settings are a dict of the 22 keys (``read_settings`` gives a ``Settings``,
a dict that remembers its file), or the path of a settings file. Long
calls release the GIL, use every core, and stop within about 0.1 s on
Ctrl-C with KeyboardInterrupt. Errors carry the program's own reasons
(``.reasons``): ValueError for settings that break rules, MemoryError for a
world that does not fit, OSError for files.
"""

import json
import os
import tempfile
import warnings

import pandas as pd

from . import _core
from ._ajustes import KEYS, Settings, refuse, settings_of, values_of
from ._tablas import FATES, STATS, as_int64, from_csv

__all__ = [
    "KEYS",
    "Settings",
    "SettingsWarning",
    "Svg",
    "Run",
    "read_settings",
    "write_settings",
    "check_settings",
    "run",
]

_SEEDS = (0, 2**32 - 1)


class SettingsWarning(UserWarning):
    """A mistake in a settings file that the reader forgives (as the
    program warns on standard error)."""


class Svg:
    """An SVG picture: shown inline by Jupyter, ``str()`` is its text,
    ``save(path)`` writes it."""

    def __init__(self, text):
        self.text = text

    def _repr_svg_(self):
        return self.text

    def __str__(self):
        return self.text

    def __repr__(self):
        return f"<Svg, {len(self.text)} characters>"

    def save(self, path):
        """Writes the picture to ``path`` whole (under a hidden name, then
        renamed), so a failed write leaves no half picture."""
        _write_whole(path, self.text.encode())


def _write_whole(path, data):
    path = os.fspath(path)
    folder = os.path.dirname(os.path.abspath(path))
    fd, hidden = tempfile.mkstemp(dir=folder, prefix=".quimeral-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(hidden, path)
    except BaseException:
        try:
            os.unlink(hidden)
        except FileNotFoundError:
            pass
        raise


def read_settings(path):
    """Reads a settings file as the program does.

    Parameters: ``path``, the file (str or path-like).

    Returns a ``Settings``: a dict of the 22 keys (``KEYS`` order) to int,
    whose ``source`` is ``path``. Each mistake the reader forgives is a
    ``SettingsWarning``; keys never set read as 0, as in the program.
    Raises OSError when the file cannot be read, ValueError (with
    ``.reasons``) when it is too large or a value lies past 32 bits.
    """
    values, notes, beyond = _core.read_settings(os.fspath(path))
    for note in notes:
        warnings.warn(note, SettingsWarning, stacklevel=2)
    if beyond:
        refuse(beyond)
    return settings_of(values, source=os.fspath(path))


def write_settings(settings, path):
    """Writes settings as a settings file, ``KEY = VALUE;`` a line, as
    ``quimeral --print-settings`` does.

    Parameters: ``settings``, a dict of the 22 keys (or a settings file's
    path); ``path``, the file to write, written whole or not at all.
    Settings that break a rule are refused (ValueError, every reason), as
    the program refuses them; OSError when the file cannot be written.
    """
    values, _ = values_of(settings)
    status, reasons = _core.check(values)
    if status == 2:
        refuse(reasons)
    _write_whole(path, _core.settings_text(values))


def check_settings(settings):
    """Is this world sound? What ``quimeral --check`` finds.

    Parameters: ``settings``, a dict of the 22 keys or a settings file's
    path.

    Returns the list of reasons, empty when the world can be built: every
    broken rule, else (when the rules hold) why it would not fit in memory.
    A key that is unknown, missing or not a 32-bit integer raises
    ValueError.
    """
    values, _ = values_of(settings)
    _, reasons = _core.check(values)
    return list(reasons)


def _seed(seed):
    if isinstance(seed, bool) or not _SEEDS[0] <= int(seed) <= _SEEDS[1]:
        raise ValueError(f"seed {seed!r}: de 0 a 4294967295")
    return int(seed)


def _lines(lines):
    if lines is None:
        return None
    if isinstance(lines, bool) or not 0 <= int(lines) < 2**63:
        raise ValueError(f"lines {lines!r}: un entero desde 0")
    return int(lines)


def _jobs(jobs):
    if jobs is None:
        return None
    if isinstance(jobs, bool) or int(jobs) < 1:
        raise ValueError(f"jobs {jobs!r}: al menos 1")
    return int(jobs)


class Run:
    """One world's run, as ``quimeral -q --seed S`` with every file gives it.

    - ``summary``: dict, the ``--summary`` JSON (``seed``, ``settings``,
      ``organisms``, ``assembled``, ``immortal``, ``ends_after``,
      ``steady_from``, ``longest_life``, ``stop``, ``cycles``, ``seconds``;
      None where the program writes null);
    - ``fates``: DataFrame, a row per organism, the ``--fates`` columns
      ``organism, species, alive, materials, stability, tol_min, tol_max,
      change, last_line`` (NA where the file's field is empty: the organism
      was never alive, or never dies);
    - ``survivors``: DataFrame ``line, organism``, the organisms each
      survivors line lists, in the order printed;
    - ``stats``: DataFrame, the ``--stats`` columns ``line, alive, deaths,
      min_stability, mean_stability, max_stability`` (NA when nobody lives);
    - ``text``: the program's console output for these lines (str, one
      character a byte), when asked for, else None;
    - ``map``, ``plot``: ``Svg`` pictures (``--map``, ``--plot``), when asked.
    """

    def __init__(self, raw, text, pictures):
        self.summary = json.loads(raw["summary"])
        self.fates = from_csv(raw["fates"], FATES)
        self.survivors = pd.DataFrame(
            {
                "line": as_int64(raw["survivor_lines"]),
                "organism": as_int64(raw["survivor_organisms"]),
            }
        )
        self.stats = from_csv(raw["stats"], STATS)
        self.text = raw["text"].decode("latin-1") if text else None
        self.map = Svg(raw["map"].decode()) if pictures else None
        self.plot = Svg(raw["plot"].decode()) if pictures else None

    def __repr__(self):
        s = self.summary
        return (
            f"<Run seed={s['seed']} organisms={s['organisms']} assembled={s['assembled']} "
            f"ends_after={s['ends_after']} stop={s['stop']}>"
        )

    def _repr_svg_(self):
        return self.map.text if self.map is not None else None


def run(settings, seed, lines=None, until_steady=False, text=False, pictures=True, jobs=None):
    """Builds one world and runs it.

    Parameters:
    - ``settings``: a dict of the 22 keys, or a settings file's path;
    - ``seed``: 0 to 4294967295 (``--seed``);
    - ``lines``: the last survivors line to reach (``-n``); None runs to
      the end, or, for a world that never ends, to the first line from
      which every later one is the same (as a quiet run does);
    - ``until_steady``: stop at that line even when ``lines`` is larger
      (``--until-steady``);
    - ``text``: also keep the console output of those lines;
    - ``pictures``: draw the map and the plot;
    - ``jobs``: threads for setup and the map (default: every core).

    Returns a ``Run`` (``summary``, ``fates``, ``survivors``, ``stats``,
    ``text``, ``map``, ``plot``). Raises ValueError for settings that break
    rules (every reason), MemoryError for a world that does not fit.
    """
    values, name = values_of(settings)
    raw = _core.run(
        values, _seed(seed), _lines(lines), bool(until_steady), bool(text), bool(pictures), name,
        _jobs(jobs),
    )
    return Run(raw, text, pictures)
