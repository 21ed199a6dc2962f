"""read_settings, write_settings and check_settings against --print-settings
and --check."""

import os
import stat
import warnings

import pytest

import quimeral
from conftest import motivos, quimeral as programa, sin_libres


def test_reads_what_the_program_reads_and_warns_as_it_does(tmp_path, referencia):
    con_faltas = tmp_path / "faltas.ini"
    con_faltas.write_text(referencia.read_text() + "iTotalOrgs = 5;\niTotalAmb = 12\niTotalTip = 7;\n")
    for archivo in (referencia, con_faltas):
        with warnings.catch_warnings(record=True) as avisos:
            warnings.simplefilter("always")
            s = quimeral.read_settings(archivo)
        estado, salida, error = programa("--print-settings", archivo)
        assert estado == 0
        esperado = {}
        for linea in salida.decode().splitlines():
            clave, valor = linea.rstrip(";").split(" = ")
            esperado[clave] = int(valor)
        assert s == esperado and list(s) == list(quimeral.KEYS)
        assert s.source == str(archivo)
        assert [str(a.message) for a in avisos] == [
            l[len("quimeral: warning: ") :] for l in error.splitlines()
        ]
        assert all(a.category is quimeral.SettingsWarning for a in avisos)
    assert s["iTotalTip"] == 7 and avisos  # the last setting wins, the mistakes are said


def test_writes_the_file_the_program_prints(tmp_path, ejemplo):
    s = quimeral.read_settings(ejemplo)
    s["iTotalOrg"] = 33
    destino = tmp_path / "nuevo.ini"
    quimeral.write_settings(s, destino)
    estado, salida, _ = programa("--print-settings", "--set", "iTotalOrg=33", ejemplo)
    assert estado == 0 and destino.read_bytes() == salida
    assert quimeral.read_settings(destino) == s


@pytest.mark.parametrize("mascara", [0o022, 0o077, 0o002])
def test_written_files_follow_the_umask(tmp_path, ejemplo, mascara):
    antes = os.umask(mascara)
    try:
        quimeral.write_settings(ejemplo, tmp_path / "s.ini")
        quimeral.Svg("<svg/>").save(tmp_path / "d.svg")
    finally:
        os.umask(antes)
    modos = {p.name: stat.S_IMODE(p.stat().st_mode) for p in tmp_path.iterdir()}
    assert modos == {"s.ini": 0o666 & ~mascara, "d.svg": 0o666 & ~mascara}  # nothing hidden left


@pytest.mark.parametrize(
    "cambios, estado, que",
    [
        ({}, 0, None),
        ({"iTotalOrg": 0, "iTipMatEsp": 99, "iTotalTip": 0}, 2, "settings refused ({})"),
        ({"iTotalOrg": 2000000000, "iTotalMat": 2000000000}, 3, "not enough memory"),
    ],
)
def test_check_gives_every_reason_the_program_gives(ejemplo, cambios, estado, que):
    s = quimeral.read_settings(ejemplo)
    s.update(cambios)
    sets = [a for k, v in cambios.items() for a in ("--set", f"{k}={v}")]
    codigo, _, error = programa("--check", *sets, ejemplo)
    assert codigo == estado
    reasons = quimeral.check_settings(s)
    if que is None:
        assert reasons == []
        return
    assert reasons and sin_libres(reasons) == sin_libres(motivos(error, que.format(ejemplo)))
    if estado == 2:
        assert len(reasons) > 1  # every broken rule, not the first
        with pytest.raises(ValueError) as e:
            quimeral.write_settings(s, ejemplo.parent / "no-debe-existir.ini")
        assert e.value.reasons == reasons
        assert not (ejemplo.parent / "no-debe-existir.ini").exists()


def test_mistakes_in_a_dict_are_all_named(ejemplo):
    s = dict(quimeral.read_settings(ejemplo))
    s["iTotalOrgs"] = s.pop("iTotalOrg")
    s["iXmax"] = 2**31
    s["iYmax"] = "10"
    with pytest.raises(ValueError) as e:
        quimeral.check_settings(s)
    texto = "\n".join(e.value.reasons)
    assert len(e.value.reasons) == 4
    for parte in ("iTotalOrgs", "did you mean iTotalOrg", "iTotalOrg: missing", "iXmax", "iYmax"):
        assert parte in texto


def test_files_that_cannot_be_read_or_written(tmp_path, ejemplo):
    with pytest.raises(OSError):
        quimeral.read_settings(tmp_path / "no-hay.ini")
    with pytest.raises(OSError):
        quimeral.write_settings(ejemplo, tmp_path / "no-hay" / "x.ini")
    grande = tmp_path / "grande.ini"
    grande.write_text(ejemplo.read_text() + "iXmax = 99999999999;\n")
    estado, _, error = programa("--check", grande)
    with pytest.raises(ValueError) as e:
        quimeral.read_settings(grande)
    assert estado == 2 and e.value.reasons == motivos(error, f"settings refused ({grande})")
