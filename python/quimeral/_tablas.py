"""The lab's CSV text and column arrays as DataFrames with exact types.

Counts and lines are int64 (a line can be 10**12); a column that may be
empty in the program's files is nullable (Int64 / Float64), an empty field
being pandas.NA, never 0. Decimals are read back to the very double the
program wrote (shortest round-trip text).
"""

import io

import numpy as np
import pandas as pd

from . import _core
from ._mensajes import tr

FATES = {
    "organism": "int64",
    "species": "Int64",
    "alive": "int64",
    "materials": "Int64",
    "stability": "Int64",
    "tol_min": "Int64",
    "tol_max": "Int64",
    "change": "Int64",
    "last_line": "Int64",
}
STATS = {
    "line": "int64",
    "alive": "int64",
    "deaths": "int64",
    "min_stability": "Int64",
    "mean_stability": "Float64",
    "max_stability": "Int64",
}
SWEEP = ("seed", "assembled", "immortal", "ends_after", "steady_from", "longest_life")


def from_csv(data, dtypes):
    """A DataFrame of the program's CSV bytes, with these column types."""
    # Nullable floats are read as plain doubles first: only that parser
    # gives back the very double of each shortest text; NaN is then NA.
    plain = {c: "float64" if t == "Float64" else t for c, t in dtypes.items()}
    frame = pd.read_csv(
        io.BytesIO(data), dtype=plain, float_precision="round_trip", keep_default_na=False,
        na_values=[""],
    )
    if list(frame.columns) != list(dtypes):
        raise RuntimeError(tr("unexpected columns {0}", list(frame.columns)))
    for c, t in dtypes.items():
        if t == "Float64":
            frame[c] = frame[c].astype("Float64")
    return frame


def nullable(values, present):
    """An Int64 column over the int64 array ``values`` (no copy); NA where
    ``present`` is 0."""
    return pd.arrays.IntegerArray(values, present == 0)


def as_int64(a):
    """Unsigned lab counts as int64: a view when the width allows it."""
    if a.dtype == np.uint64:
        return a.view(np.int64)
    return a.astype(np.int64)


def figure_columns(raw, names, ok=None):
    """Columns of the lab's arrays: ``raw[name]`` int64 values, and for a
    figure that may be missing ``raw[name + '?']``, 1 where it is there.
    With ``ok``, every figure is missing where ``ok`` is False (a run that
    did not go well has none)."""
    columns = {}
    for name in names:
        values = as_int64(raw[name])
        present = raw.get(name + "?")
        if ok is not None:
            present = ok if present is None else (present != 0) & ok
        columns[name] = values if present is None else nullable(values, present)
    return columns


STATUSES = tuple(_core.STATUSES)  # the rows' own words, in the codes' order

AGGREGATE_FIGURES = {
    # A category over the rows' statuses, as the rows' own column.
    "status": pd.CategoricalDtype(STATUSES),
    "runs": "int64",
    **{
        c: "Float64"
        for c in (
            "never_end",
            "never_end_low",
            "never_end_high",
            "ends_after_mean",
            "ends_after_sd",
            "ends_after_low",
            "ends_after_high",
            "assembled_mean",
            "immortal_mean",
            "longest_life_mean",
        )
    },
    # What the intervals rest on, and under a target what the pilot asked
    # for and how it ended (NA without one).
    "ends_after_runs": "Int64",
    "planned_runs": "Int64",
    "target": "string",
}
CURVES = {"point": "int64", "line": "int64", "alive_share": "float64", "alive_mean": "float64"}
# The --sensitivity file's columns, for --sobol and for --morris; ``note``
# is NA unless the row says why it has no indices.
_INDEX_KEYS = {"response": "object", "key": "object"}
SOBOL = {
    **_INDEX_KEYS,
    **{c: "Float64" for c in ("S1", "S1_low", "S1_high", "ST", "ST_low", "ST_high")},
    "n": "int64",
    "note": "string",
}
MORRIS = {
    **_INDEX_KEYS,
    **{c: "Float64" for c in ("mu", "mu_star", "sigma", "mu_star_low", "mu_star_high")},
    "n": "int64",
    "note": "string",
}
