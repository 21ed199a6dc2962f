"""The package's messages in the reader's language.

They are looked up by the module's C++ code, in the catalogs and under the
locale its own messages use (the environment's, read when the module was
loaded), so one exception never mixes two languages. Values go in by
number, ``tr("{0} of {1} keys", a, b)``, with the C++ messages' rule: a
``{i}`` past the values, or a brace that opens no number, stays as it is.
"""

import re

from . import _core

_CAMPO = re.compile(r"\{\{|\}\}|\{(\d{1,3})\}")


def _fill(template, values):
    def put(m):
        if m.group(1) is None:
            return m.group(0)[0]
        i = int(m.group(1))
        return str(values[i]) if i < len(values) else m.group(0)

    return _CAMPO.sub(put, template)


def tr(msgid, *values):
    """``msgid`` translated, then its values put in."""
    return _fill(_core.translate(msgid), values)

