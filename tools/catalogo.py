#!/usr/bin/env python3
"""The message catalogs of po/: made anew from the code, or checked against it.

usage: tools/catalogo.py actualizar   extract the messages into po/quimeral.pot, merge each po/LANG.po
       tools/catalogo.py revisar      fail when po/quimeral.pot is not what the code gives, or a
                                      language's file lacks a message, leaves one untranslated or
                                      fuzzy, or changes the {0} {1} ... a message is given

Run from the top of the source tree (or give it as the folder after the command). Needs xgettext
and msgmerge (Debian's gettext).
"""
import pathlib
import re
import subprocess
import sys
import tempfile

KEYWORDS = ["Tr", "TrPlural:1,2", "Traducir", "TraducirPlural:1,2"]
# The Python package's own messages (python/quimeral/_mensajes.py), looked up in the same catalogs.
PY_KEYWORDS = ["tr"]
# Folders of code whose messages are lab text (tests, benchmarks and fuzzers print none a user reads).
CODE = ["app", "archivos", "common", "expr", "hilos", "lab", "python", "random", "salida",
        "sensibilidad", "settings", "sim", "viz"]
# The no-argument program's own message: its bytes are a contract, in every language.
FIXED = ["Error al tratar de abrir archivo de inicializaci"]


def sources(top):
    out = []
    for d in CODE:
        out += sorted(p for p in (top / d).rglob("*") if p.suffix in (".cpp", ".h"))
    return [str(p.relative_to(top)) for p in out]


def python_sources(top):
    return [str(p.relative_to(top)) for p in sorted((top / "python" / "quimeral").glob("*.py"))]


def extract(top, pot):
    common = ["xgettext", "--from-code=UTF-8", "--add-location=file", "--no-wrap",
              "--add-comments=TRANSLATORS:", "--package-name=quimeral",
              "--msgid-bugs-address=quimeral@example.org", "-o", str(pot)]
    args = common + ["--language=C++"] + ["--keyword=" + k for k in KEYWORDS]
    subprocess.run(args + sources(top), cwd=top, check=True)
    args = common + ["--language=Python", "--join-existing"] + ["--keyword=" + k for k in PY_KEYWORDS]
    subprocess.run(args + python_sources(top), cwd=top, check=True)


def unquote(s):
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), s[1:-1])


def entries(path):
    """Each entry of a .po or .pot: (msgid, msgid_plural, [msgstr...], fuzzy, text), header left out."""
    found = []
    for block in re.split(r"\n\s*\n", pathlib.Path(path).read_text(encoding="utf-8")):
        lines = [l for l in block.strip().splitlines() if not l.startswith("#~")]
        fields, key, fuzzy = {}, None, False
        for l in lines:
            if l.startswith("#,") and "fuzzy" in l:
                fuzzy = True
            if l.startswith("#") or not l.strip():
                continue
            m = re.match(r'(msgid_plural|msgid|msgstr(?:\[\d+\])?|msgctxt)\s+(".*")$', l)
            if m:
                key = m.group(1)
                fields[key] = unquote(m.group(2))
            elif l.startswith('"') and key:
                fields[key] += unquote(l)
        if "msgid" not in fields or fields["msgid"] == "":
            continue
        strs = [v for k, v in sorted(fields.items()) if k.startswith("msgstr")]
        found.append((fields["msgid"], fields.get("msgid_plural"), strs, fuzzy, block.strip()))
    return found


def fixed_words(top):
    """The words of the no-argument program's labels, as the reference outputs hold them."""
    words = set()
    for f in (top / "tests" / "data" / "cases").glob("*/expected"):
        for line in set(f.read_text(encoding="latin-1").splitlines()):
            words.update(w for w in re.findall(r"[A-Za-z?]+", line) if len(w) > 3)
    return words


def placeholders(s):
    return sorted(set(re.findall(r"(?<!\{)\{(\d+)\}", s)))


def check(top):
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        fresh = pathlib.Path(tmp) / "quimeral.pot"
        extract(top, fresh)
        want = [e[4] for e in entries(fresh)]
    have = [e[4] for e in entries(top / "po" / "quimeral.pot")]
    if want != have:
        gone = len(set(have) - set(want))
        new = len(set(want) - set(have))
        problems.append("po/quimeral.pot is stale (%d entries the code no longer gives, %d it "
                        "gives anew, or their order): run tools/catalogo.py actualizar" % (gone, new))
    msgids = [(e[0], e[1]) for e in entries(top / "po" / "quimeral.pot")]
    labels = fixed_words(top)
    for msgid, _ in msgids:
        if any(f in msgid for f in FIXED) or labels & set(re.findall(r"[A-Za-z?]+", msgid)):
            problems.append("a fixed text of the no-argument program is a message: %r" % msgid)
    for po in sorted((top / "po").glob("*.po")):
        table = {(e[0], e[1]): e for e in entries(po)}
        for key in msgids:
            e = table.get(key)
            if e is None:
                problems.append("%s: missing %r" % (po.name, key[0]))
                continue
            if e[3] or not e[2] or any(s == "" for s in e[2]):
                problems.append("%s: %s %r" % (po.name, "fuzzy" if e[3] else "untranslated", key[0]))
                continue
            want_ph = placeholders(key[0] + (key[1] or ""))
            for s in e[2]:
                if any(p not in want_ph for p in placeholders(s)) or (
                        key[1] is None and placeholders(s) != want_ph):
                    problems.append("%s: %r gives %r, whose {n} are not its message's"
                                    % (po.name, key[0], s))
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


def update(top):
    extract(top, top / "po" / "quimeral.pot")
    for po in sorted((top / "po").glob("*.po")):
        subprocess.run(["msgmerge", "--quiet", "--update", "--backup=off", "--no-wrap",
                        "--no-fuzzy-matching", str(po), str(top / "po" / "quimeral.pot")], check=True)
    return 0


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in ("actualizar", "revisar"):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    top = pathlib.Path(sys.argv[2] if len(sys.argv) == 3 else ".").resolve()
    return update(top) if sys.argv[1] == "actualizar" else check(top)


if __name__ == "__main__":
    sys.exit(main())
