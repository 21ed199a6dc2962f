"""quimeral from Python: worlds, sweeps and experiments as pandas tables.

The lab's own C++ code runs in this process (no subprocess, no temporary
file) and gives the same numbers as the ``quimeral`` program's files, under
the same column names. The doors:

- ``read_settings``, ``write_settings``, ``check_settings``: settings files;
- ``run``: one world (its summary, fates, survivors, statistics, text, map
  and plot);
- ``sweep``: one settings, many seeds, a row per seed;
- ``experiment``: settings varied over a design, replicates at each point;
- ``sensitivity``: which settings matter (Sobol' indices, Morris screening).

Settings are a dict of the 22 keys (``read_settings`` gives a ``Settings``,
a dict that remembers its file), or the path of a settings file. Long
calls release the GIL, use every core, and stop within about 0.1 s on
Ctrl-C with KeyboardInterrupt. Errors carry the program's own reasons
(``.reasons``): ValueError for settings that break rules, MemoryError for a
world that does not fit, OSError for files.
"""

import json
import os
import secrets
import warnings

import numpy as np
import pandas as pd

from . import _core
from ._ajustes import KEYS, Settings, refuse, settings_of, values_of, whole
from ._mensajes import tr
from ._progreso import bar
from ._tablas import (
    AGGREGATE_FIGURES,
    CURVES,
    FATES,
    MORRIS,
    SOBOL,
    STATS,
    STATUSES,
    SWEEP,
    as_int64,
    figure_columns,
    from_csv,
)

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
    "sweep",
    "survival_plot",
    "Experiment",
    "experiment",
    "Sensitivity",
    "sensitivity",
]

_SEEDS = (0, 2**32 - 1)
_LINES_MAX = 2**64 - 1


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


def _hidden_beside(path):
    """A new file of a hidden name in ``path``'s folder, open for writing:
    (descriptor, name). Made with the mode of any file the program writes,
    0666 less the umask, which a rename keeps."""
    folder = os.path.dirname(os.path.abspath(path))
    while True:
        hidden = os.path.join(folder, ".quimeral-" + secrets.token_hex(8))
        try:
            return os.open(hidden, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666), hidden
        except FileExistsError:
            continue


def _write_whole(path, data):
    path = os.fspath(path)
    fd, hidden = _hidden_beside(path)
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


def _whole(name, value, least, most=None):
    """``value`` as an int, or ValueError naming ``name`` and the value read."""
    v = whole(value)
    if v is None or v < least or (most is not None and v > most):
        if most is None:
            raise ValueError(tr("{0} {1}: expected a whole number, at least {2}", name,
                                repr(value), least))
        raise ValueError(tr("{0} {1}: expected a whole number from {2} to {3}", name,
                            repr(value), least, most))
    return v


def _seed(seed):
    return _whole("seed", seed, *_SEEDS)


def _lines(lines):
    return None if lines is None else _whole("lines", lines, 0, _LINES_MAX)


def _jobs(jobs):
    return None if jobs is None else _whole("jobs", jobs, 1)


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


def run(settings, seed=None, lines=None, until_steady=False, text=False, pictures=True, jobs=None):
    """Builds one world and runs it.

    Parameters:
    - ``settings``: a dict of the 22 keys, or a settings file's path;
    - ``seed``: 0 to 4294967295 (``--seed``); None takes the clock's
      second, as the program does (the first after the call began, so the
      call may wait up to a second); the summary names it;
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
        values, None if seed is None else _seed(seed), _lines(lines), bool(until_steady), bool(text), bool(pictures), name,
        _jobs(jobs),
    )
    return Run(raw, text, pictures)


def _seeds(seeds):
    if not isinstance(seeds, (np.ndarray, range)):
        seeds = list(seeds)
        # numpy would take True for 1.
        if any(isinstance(x, bool) for x in seeds):
            seeds = np.array(seeds, dtype=object)
    a = np.asarray(seeds)
    if a.ndim != 1:
        raise ValueError(tr("seeds: expected a sequence of seeds, not an array of {0} dimensions",
                            a.ndim))
    if not a.size:
        return np.zeros(0, dtype=np.uint32)
    if a.dtype.kind in "iu":
        bad = (a < _SEEDS[0]) | (a > _SEEDS[1])
    elif a.dtype.kind == "f":
        with np.errstate(invalid="ignore"):
            bad = ~np.isfinite(a) | (a != np.floor(a)) | (a < _SEEDS[0]) | (a > _SEEDS[1])
    else:
        bad = np.array([whole(x) is None or not _SEEDS[0] <= whole(x) <= _SEEDS[1] for x in a])
    if bad.any():
        i = int(np.flatnonzero(bad)[0])
        raise ValueError(tr("seeds: {0} (item {1}) is not a whole number from 0 to 4294967295",
                            repr(a[i].item() if hasattr(a[i], "item") else a[i]), i))
    return np.ascontiguousarray(a if a.dtype.kind in "iuf" else a.astype(np.int64), dtype=np.uint32)


def _closed(b):
    if b is not None:
        b.close()


def sweep(settings, seeds, jobs=None, progress=False):
    """One settings under many seeds: a row per seed, as ``quimeral
    --replicates`` prints them.

    Parameters:
    - ``settings``: a dict of the 22 keys, or a settings file's path;
    - ``seeds``: any iterable of seeds (0 to 4294967295), in the rows' order;
    - ``jobs``: threads (default: every core, cut to what memory holds);
    - ``progress``: True for a progress bar, or a callable (done, total).

    Returns a DataFrame with the sweep's columns ``seed, assembled,
    immortal, ends_after, steady_from, longest_life`` (int64; the last three
    Int64, NA where the program's field is empty), one row per seed in the
    order given, the same for any ``jobs``. Raises ValueError for settings
    that break rules, MemoryError when a world does not fit. Warns
    (RuntimeWarning) as the program does: of seeds from 2**31, whose worlds
    are those of the seeds 2**31 below, and of fewer threads than ``jobs``
    when no more worlds fit in memory at once.
    """
    values, _ = values_of(settings)
    s = _seeds(seeds)
    update, b = bar(progress, len(s), "world")
    try:
        raw = _core.sweep(values, s, _jobs(jobs), update)
    finally:
        _closed(b)
    for notice in raw["notices"]:
        warnings.warn(notice, RuntimeWarning, stacklevel=2)
    columns = {"seed": s.astype(np.int64)}
    columns.update(figure_columns(raw, SWEEP[1:]))
    return pd.DataFrame(columns, copy=False)


def survival_plot(rows, name="settings"):
    """The survival plot of a sweep's rows (``--plot`` with
    ``--replicates``): the share of worlds with someone alive after each
    number of cycles, and how many end after each. ``rows``: a DataFrame
    of ``sweep`` (seeds in a run from the first); ``name``: the title's
    settings name. Returns an ``Svg``; an ``ends_after`` that is neither NA
    nor a whole number of lines (0 to 2**64 - 1) raises ValueError."""
    ends = rows["ends_after"].to_numpy(dtype=np.float64, na_value=np.nan)
    first = int(rows["seed"].iloc[0]) if len(rows) else 0
    return Svg(_core.survival_plot(ends, first, str(name)).decode())


def _value(key, x):
    """One value of a key varied: a whole number, else ValueError."""
    v = whole(x)
    if v is None:
        raise ValueError(tr("vary {0}: the value {1} is not a whole number", key, repr(x)))
    return v


def _vary_text(key, v, pairs):
    """``--vary``'s text for one key. A tuple is a (LO, HI) range only where
    ranges are sampled (``pairs``); elsewhere it could mean its values as
    well, and is refused. A range is given by its ends, never listed, so
    that one too long is refused before it takes any memory."""
    if isinstance(v, str):
        return f"{key}={v}"
    if isinstance(v, tuple):
        if pairs and len(v) == 2:
            return f"{key}={_value(key, v[0])}:{_value(key, v[1])}"
        if pairs:
            raise ValueError(tr("vary {0}: expected a pair (LO, HI) or \"LO:HI\"", key))
        raise ValueError(
            tr("vary {0}: a tuple does not say whether it holds values or a range: a list [A, B] "
               "gives those values, range(LO, HI + 1) or \"LO:HI\" every one from LO to HI", key)
        )
    if isinstance(v, range) and len(v) > 0:
        return f"{key}={v.start}:{v[-1]}:{v.step}"
    if hasattr(v, "__len__") and len(v) > _core.MAX_VARY_VALUES:
        raise ValueError(tr("vary {0}: {1} values; at most {2}", key, len(v), _core.MAX_VARY_VALUES))
    return f"{key}=" + ",".join(str(_value(key, x)) for x in v)


def _design_column(name, column):
    """A design column's values as int64, or the reason naming the first
    cell that is not a 32-bit whole number (its row as the DataFrame labels
    it)."""
    a = column.to_numpy()
    if a.dtype.kind in "iuf":
        with np.errstate(invalid="ignore"):
            bad = (a < -(2**31)) | (a > 2**31 - 1)
            if a.dtype.kind == "f":
                bad |= ~np.isfinite(a) | (a != np.floor(a))
    else:
        bad = np.array([whole(x) is None or not -(2**31) <= whole(x) < 2**31 for x in a], bool)
    if not bad.any():
        return (a if a.dtype.kind in "iuf" else a.astype(np.int64)).astype(np.int64), None
    i = int(np.flatnonzero(bad)[0])
    x = a[i].item() if hasattr(a[i], "item") else a[i]
    return None, tr("design: row {0}, column {1}: {2} is not a 32-bit whole number "
                    "(-2147483648 to 2147483647)", column.index[i], name, repr(x))


def _design_csv(design):
    """The design as the lab reads it, once every column is a key and every
    cell a whole number: a mistake is told by the DataFrame's row and
    column, every column's first."""
    if not isinstance(design, pd.DataFrame):
        design = pd.DataFrame(design)
    if len(design.columns) == 0:
        raise ValueError(tr("design: no column; expected one column per key varied"))
    reasons, columns = [], {}
    for j, name in enumerate(design.columns):
        if name not in KEYS:
            near = _core.closest_key(str(name))
            if near:
                reasons.append(tr("design: column {0}: unknown key; did you mean {1}?",
                                  repr(name), near))
            else:
                reasons.append(tr("design: column {0}: unknown key", repr(name)))
        elif name in columns:
            reasons.append(tr("design: column {0} appears twice", name))
        else:
            columns[name], why = _design_column(name, design.iloc[:, j])
            if why:
                reasons.append(why)
    if reasons:
        refuse(reasons)
    return pd.DataFrame(columns).to_csv(index=False).encode()


class Experiment:
    """An experiment's results, as ``quimeral --vary/--design/--sample``
    writes them:

    - ``rows``: DataFrame, one row per run in run order, ``point, KEY1, ...,
      KEYm, seed, status, assembled, immortal, ends_after, steady_from,
      longest_life`` (``status`` ok, refused or memory; the last five
      Int64, NA unless ok);
    - ``aggregate``: DataFrame, one row per point, ``point, KEY1, ...,
      status, runs, never_end, never_end_low, never_end_high,
      ends_after_mean, ends_after_sd, ends_after_low, ends_after_high,
      assembled_mean, immortal_mean, longest_life_mean`` (Float64, NA where
      the file's field is empty), ``ends_after_runs, planned_runs`` (Int64)
      and ``target`` (string; the last two NA without ``until_ci``);
    - ``curves``: DataFrame ``point, line, alive_share, alive_mean``, each
      point's exact survival curve (when asked for);
    - ``plot``: the experiment's ``Svg`` picture (when asked for);
    - ``summary``: dict, the experiment's ``--summary`` JSON;
    - ``keys``: the varied keys.
    """

    def __init__(self, raw, curves, plot):
        self.keys = list(raw["keys"])
        columns = {"point": as_int64(raw["point"])}
        for k, key in enumerate(self.keys):
            columns[key] = as_int64(raw["values"][:, k])
        columns["seed"] = as_int64(raw["seed"])
        columns["status"] = pd.Categorical.from_codes(raw["status"], STATUSES)
        columns.update(figure_columns(raw, SWEEP[1:], ok=raw["status"] == 0))
        self.rows = pd.DataFrame(columns, copy=False)
        key_types = {"point": "int64", **{k: "int64" for k in self.keys}}
        self.aggregate = from_csv(raw["aggregate"], {**key_types, **AGGREGATE_FIGURES})
        self.curves = from_csv(raw["curves"], CURVES) if curves else None
        self.plot = Svg(raw["plot"].decode()) if plot else None
        self.summary = json.loads(raw["summary"])

    def __repr__(self):
        return (
            f"<Experiment keys={self.keys} points={self.summary['design']['points']} "
            f"runs={self.summary['runs']} ok={self.summary['runs_ok']}>"
        )

    def _repr_svg_(self):
        return self.plot.text if self.plot is not None else None


def experiment(
    settings,
    vary=None,
    design=None,
    sample=None,
    design_seed=0,
    replicates=1,
    seed=None,
    jobs=None,
    until_ci=None,
    lines=None,
    curves=True,
    plot=True,
    plot_points=None,
    progress=False,
):
    """Settings varied over a design, the same seeds at every point.

    Parameters:
    - ``settings``: the base settings, a dict of the 22 keys or a path;
    - ``vary``: {KEY: values} for a full grid over the keys in order (the
      last changing fastest), at least one key; values a list or range of
      ints, a ``"FIRST:LAST[:STEP]"`` text as ``--vary`` takes, or, with
      ``sample``, a (LO, HI) pair (a tuple without ``sample`` is refused:
      write ``[LO, HI]`` for two values, ``range`` or ``"LO:HI"`` for all);
    - ``design``: instead, a DataFrame (or dict of columns) of setting keys,
      one row per point (``--design``);
    - ``sample``: N points of a Latin hypercube over ``vary``'s ranges
      (``--sample``), drawn with ``design_seed`` (``--design-seed``);
    - ``replicates``: seeds per point (``--replicates``); ``seed``: the
      first (default: the clock second, as the program);
    - ``jobs``: threads (default: every core);
    - ``until_ci``: runs at each point, fixed by a pilot of its first 20
      seeds, for the 95 % interval of its ends_after to be about this wide,
      at most ``replicates`` (40 or more) less the pilot (``--until-ci``);
    - ``lines``: the curves' last line (``-n``);
    - ``curves``, ``plot``: compute the curves, draw the picture;
    - ``plot_points``: the points whose curves the picture's small multiples
      show (``--plot-points``), a text as it takes (``"0,5,9-12"``) or a
      list of point numbers, at most 12; by default the first 12 that ran;
    - ``progress``: True for a progress bar, or a callable (done, total).

    Returns an ``Experiment`` (``rows``, ``aggregate``, ``curves``,
    ``plot``, ``summary``). A point that breaks a rule or does not fit is
    rows saying ``refused`` or ``memory``, as in the program; a design that
    cannot be made raises ValueError with the program's reasons.
    """
    if (vary is None) == (design is None):
        raise ValueError(tr("experiment: give either vary or design"))
    if sample is not None and vary is None:
        raise ValueError(tr("experiment: sample needs vary with LO:HI ranges"))
    csv = _design_csv(design) if design is not None else None
    raw = _experiment(
        settings, vary, csv.decode() if csv is not None else None,
        None if sample is None else _whole("sample", sample, 1), design_seed, None, replicates, seed, jobs,
        None if until_ci is None else float(until_ci), lines, curves, plot, progress,
        _points_text(plot_points),
    )
    return Experiment(raw, curves, plot)


def _points_text(points):
    """``plot_points`` as ``--plot-points`` reads it (the lab checks it)."""
    if points is None or isinstance(points, str):
        return points
    try:
        items = list(points)
    except TypeError:
        raise ValueError(tr("plot_points {0}: expected a text such as \"0,5,9-12\" or a list of "
                            "point numbers", repr(points))) from None
    return ",".join(str(_whole("plot_points", p, 0)) for p in items)


def _experiment(settings, vary, design, sample, design_seed, sensitivity, replicates, seed, jobs,
                until_ci, lines, curves, plot, progress, plot_points=None):
    """The lab's experiment for experiment() and sensitivity(): its raw
    columns and files."""
    values, name = values_of(settings)
    pairs = sample is not None or sensitivity is not None
    texts = [_vary_text(k, v, pairs) for k, v in (vary or {}).items()]
    replicates = _whole("replicates", replicates, 1)
    bars = []

    def start(total):
        update, b = bar(progress, total, "run")
        bars.append(b)
        return update

    try:
        return _core.experiment(
            values, name, texts, design, sample, _whole("design_seed", design_seed, 0, 2**64 - 1),
            sensitivity, replicates,
            None if seed is None else _seed(seed), _jobs(jobs), until_ci, _lines(lines),
            bool(curves), bool(plot), plot_points, start if progress else None,
        )
    finally:
        for b in bars:
            _closed(b)


class Sensitivity(Experiment):
    """Which settings matter: an experiment over a Sobol' or Morris design,
    as ``quimeral --sobol N`` or ``--morris R`` with ``--vary KEY=LO:HI``
    writes it. Besides an ``Experiment``'s ``rows``, ``aggregate``,
    ``summary`` and ``keys``:

    - ``method``: ``"sobol"`` or ``"morris"``;
    - ``indices``: DataFrame, the ``--sensitivity`` file, a row per response
      (``never_end``, ``ends_after_mean``, ``assembled_mean``,
      ``immortal_mean``, ``longest_life_mean``) and key, in ``vary``'s
      order: for Sobol' ``response, key, S1, S1_low, S1_high, ST, ST_low,
      ST_high, n, note``, for Morris ``response, key, mu, mu_star, sigma,
      mu_star_low, mu_star_high, n, note`` (indices Float64, ``n`` the base
      rows or trajectories used, int64; NA where the file's field is empty:
      no interval with ``bootstrap=0``, no index where ``note`` says why);
    - ``plot``: the indices' ``Svg`` picture (when asked for): for Sobol'
      bars of S1 and ST per key, for Morris mu* against sigma.
    """

    def __init__(self, raw, method, plot):
        super().__init__(raw, False, plot)
        self.method = method
        self.indices = from_csv(raw["sensitivity"], SOBOL if method == "sobol" else MORRIS)

    def __repr__(self):
        return (
            f"<Sensitivity method={self.method} keys={self.keys} "
            f"points={self.summary['design']['points']} runs={self.summary['runs']}>"
        )


def _range_text(key, v):
    if isinstance(v, str):
        return v
    if not (isinstance(v, tuple) and len(v) == 2):
        raise ValueError(tr("vary {0}: expected a range (LO, HI) or \"LO:HI\", not {1}", key,
                            repr(v)))
    return f"{_value(key, v[0])}:{_value(key, v[1])}"


def sensitivity(
    settings,
    vary,
    method="sobol",
    n=None,
    levels=None,
    bootstrap=None,
    design_seed=0,
    replicates=1,
    seed=None,
    jobs=None,
    plot=True,
    progress=False,
):
    """Which settings matter, and how much: Sobol' indices or Morris
    screening of the worlds' responses over ranges of settings.

    Parameters:
    - ``settings``: the base settings, a dict of the 22 keys or a path;
    - ``vary``: {KEY: (LO, HI)} (or ``"LO:HI"``), the keys and the integer
      ranges the design spans (``--vary KEY=LO:HI``), in order;
    - ``method``: ``"sobol"`` (``--sobol``: N(k + 2) points from
      Saltelli's design) or ``"morris"`` (``--morris``: R(k + 1) points);
    - ``n``: N, the Sobol' base rows, or R, the Morris trajectories;
    - ``levels``: Morris's grid levels, even (``--levels``; default 4);
    - ``bootstrap``: resamples behind each 95 % interval (``--bootstrap``;
      default 1,000; 0 for no intervals);
    - ``design_seed``: seeds the design and the bootstrap
      (``--design-seed``);
    - ``replicates``, ``seed``, ``jobs``, ``progress``: as for
      ``experiment``; ``plot``: draw the indices' picture.

    Returns a ``Sensitivity``: ``indices`` (the ``--sensitivity`` file's
    columns), ``rows``, ``aggregate``, ``plot``, ``summary``; the same
    numbers as the program's files for the same command. A design that
    cannot be made raises ValueError with the program's reasons.
    """
    if method not in ("sobol", "morris"):
        raise ValueError(tr("method {0}: expected \"sobol\" or \"morris\"", repr(method)))
    if n is None:
        raise ValueError(tr("n: expected the base rows (sobol) or the trajectories (morris)"))
    if levels is not None and method != "morris":
        raise ValueError(tr("levels: only with method=\"morris\""))
    if not vary:
        raise ValueError(tr("vary: expected at least one key with its range (LO, HI)"))
    ranges = {k: _range_text(k, v) for k, v in vary.items()}
    options = (
        method, _whole("n", n, 1), None if levels is None else _whole("levels", levels, 2),
        None if bootstrap is None else _whole("bootstrap", bootstrap, 0),
    )
    raw = _experiment(
        settings, ranges, None, None, design_seed, options, replicates, seed, jobs, None, None,
        False, plot, progress,
    )
    return Sensitivity(raw, method, plot)


