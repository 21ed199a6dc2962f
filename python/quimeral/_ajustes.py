"""Settings as Python sees them: a dict of the 22 keys, checked on the way in."""

import math
import numbers
import operator
import os
from collections.abc import Mapping

import numpy as np

from . import _core
from ._mensajes import tr

KEYS = tuple(_core.KEYS)
_INT32 = (-(2**31), 2**31 - 1)


class Settings(dict):
    """The 22 settings of a world, key -> int, in the settings file's order.

    ``source`` is the file they were read from (or None); pictures name it
    in their titles, as the program does.
    """

    def __init__(self, values=(), source=None):
        super().__init__(values)
        self.source = source


def refuse(reasons, kind=ValueError):
    """Raises ``kind`` with every reason, one a line; ``.reasons`` lists them."""
    e = kind("\n".join(reasons))
    e.reasons = list(reasons)
    raise e


def whole(value):
    """``value`` as an int when it is a whole number: an int (numpy's too)
    or a real number with no fraction (``10.0``); else None. Neither a
    bool nor a text is a number here."""
    if isinstance(value, (bool, np.bool_, str, bytes)):
        return None
    try:
        return operator.index(value)
    except TypeError:
        pass
    if isinstance(value, numbers.Real) and math.isfinite(value) and value == math.floor(value):
        return int(value)
    return None


def _is_path(x):
    return isinstance(x, (str, bytes, os.PathLike))


def values_of(settings):
    """The 22 values of a Settings, a dict or a settings file's path, in KEYS
    order, and the name pictures give them; ValueError with every mistake."""
    if _is_path(settings):
        from . import read_settings

        settings = read_settings(settings)
    if not isinstance(settings, Mapping):
        raise TypeError(tr("settings: expected a dict of the 22 keys, or a settings file's path"))
    reasons = []
    for key in settings:
        if key not in KEYS:
            near = _core.closest_key(str(key))
            if near:
                reasons.append(tr("unknown key '{0}'; did you mean {1}?", key, near))
            else:
                reasons.append(tr("unknown key '{0}'", key))
    values = []
    for key in KEYS:
        if key not in settings:
            reasons.append(tr("{0}: missing", key))
            continue
        v = whole(settings[key])
        if v is None:
            reasons.append(tr("{0}: the value {1} is not a whole number", key, repr(settings[key])))
        elif not _INT32[0] <= v <= _INT32[1]:
            reasons.append(
                tr("{0}: the value {1} is not a 32-bit signed integer (-2147483648 to 2147483647)",
                   key, repr(settings[key]))
            )
        else:
            values.append(v)
    if reasons:
        refuse(reasons)
    source = getattr(settings, "source", None)
    return values, os.fspath(source) if source is not None else "settings"


def settings_of(values, source=None):
    return Settings(zip(KEYS, values), source=source)
