"""Settings as Python sees them: a dict of the 22 keys, checked on the way in."""

import operator
import os
from collections.abc import Mapping

from . import _core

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


def _is_path(x):
    return isinstance(x, (str, bytes, os.PathLike))


def values_of(settings):
    """The 22 values of a Settings, a dict or a settings file's path, in KEYS
    order, and the name pictures give them; ValueError with every mistake."""
    if _is_path(settings):
        from . import read_settings

        settings = read_settings(settings)
    if not isinstance(settings, Mapping):
        raise TypeError("settings: a dict of the 22 keys, or a settings file's path")
    reasons = []
    for key in settings:
        if key not in KEYS:
            near = _core.closest_key(str(key))
            hint = f" (quiza {near})" if near else ""
            reasons.append(f"la clave '{key}' no existe{hint}")
    values = []
    for key in KEYS:
        if key not in settings:
            reasons.append(f"{key}: falta")
            continue
        try:
            v = operator.index(settings[key])
        except TypeError:
            reasons.append(f"{key}: el valor {settings[key]!r} no es un entero")
            continue
        if isinstance(settings[key], bool) or not _INT32[0] <= v <= _INT32[1]:
            reasons.append(
                f"{key}: el valor {settings[key]!r} no es un entero de 32 bits con signo "
                "(-2147483648 a 2147483647)"
            )
            continue
        values.append(v)
    if reasons:
        refuse(reasons)
    source = getattr(settings, "source", None)
    return values, os.fspath(source) if source is not None else "settings"


def settings_of(values, source=None):
    return Settings(zip(KEYS, values), source=source)
