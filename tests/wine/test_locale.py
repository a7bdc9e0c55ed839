"""jwhost.exe on a Windows that is not Japanese: the host's Shift-JIS is CP932 whatever the
system's code page. Under a Linux locale without Japanese (C.UTF-8) Wine's ANSI code page is
not 932; jwhost.exe must still read and write the same bytes as the Linux jwhost: the corpus
drawings' Japanese layer names converted, an exchange file and a batch file in Shift-JIS read
and written again."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

from winehelp import ROOT, WINE64, build_target

CORPUS = ROOT.parent / "shared" / "corpus" / "jww"
# No Japanese in it: Wine takes its code pages from the Linux locale.
NOT_JAPANESE = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
# A batch file in Shift-JIS: the layer table (#gn) and a status-line text in Japanese.
BAT = ("REM #jww\r\nREM #cd\r\nREM #h4\r\nREM #gn\r\nREM #hc全体を選択（通り芯を含む）\r\n"
       "REM #e\r\n").encode("cp932")


def run_exe(wine, exe: Path, folder: Path, *args: str) -> tuple[int, str, str]:
    """jwhost.exe under the locale without Japanese: its status, standard output and error."""
    done = subprocess.run([WINE64, str(exe), *args], cwd=folder, capture_output=True,
                          env=dict(wine.env, **NOT_JAPANESE), timeout=300)
    return (done.returncode, done.stdout.decode("utf-8", "replace").replace("\r\n", "\n"),
            done.stderr.decode("utf-8", "replace").replace("\r\n", "\n"))


def run_linux(jwhost: Path, folder: Path, *args: str) -> tuple[int, str, str]:
    done = subprocess.run([str(jwhost), *args], cwd=folder, capture_output=True, timeout=300)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def shift_jis(path: Path) -> bool:
    """Whether the file holds Japanese in CP932: else the comparison would prove nothing."""
    data = path.read_bytes() if path.is_file() else b""
    try:
        return any(b >= 0x80 for b in data) and any(ord(c) > 0x3000 for c in data.decode("cp932"))
    except UnicodeDecodeError:
        return False


@pytest.mark.seconds(1200)
def test_shift_jis_on_a_windows_that_is_not_japanese(wine, build, jwhost, work, checks):
    drawings = sorted(CORPUS.glob("*.jww"))
    if not drawings:
        pytest.skip(f"no corpus drawings in {CORPUS}")
    exe = build_target(build.folder, "jwhost")
    # The run really is on another code page: cmd's code page follows the locale (437 here,
    # 932 on a Japanese Windows).
    said = subprocess.run([WINE64, "cmd", "/c", "chcp"], capture_output=True, timeout=120,
                          env=dict(wine.env, **NOT_JAPANESE)).stdout.decode("ascii", "replace")
    checks.that("932" not in said and any(c.isdigit() for c in said),
                "the run's code page is not Japanese", said)
    sides = {"linux": work / "locale-linux", "windows": wine.drive_c / "locale"}
    for folder in sides.values():
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        (folder / "gn.bat").write_bytes(BAT)
        for d in drawings:
            shutil.copy(d, folder / d.name)
    # Each row: the arguments (the same on both sides, relative to the folder) and the file
    # it writes.
    rows: list[tuple[list[str], str | None]] = []
    for d in drawings:
        rows.append((["convert", d.name, "-o", d.stem + ".txt"], d.stem + ".txt"))
        rows.append((["host-write", "--bat", "gn.bat", d.stem + ".txt", "-o", d.stem + "-passed.txt"],
                     d.stem + "-passed.txt"))
    rows.append((["check", "gn.bat"], None))
    for args, written in rows:
        what = "jwhost " + " ".join(args)
        linux = run_linux(jwhost, sides["linux"], *args)
        windows = run_exe(wine, exe, sides["windows"], *args)
        checks.eq(f"{what}: the exit status", windows[0], linux[0])
        checks.eq(f"{what}: what it prints", windows[1], linux[1])
        checks.eq(f"{what}: what it says on standard error", windows[2], linux[2])
        if written:
            want = sides["linux"] / written
            checks.that(shift_jis(want), f"{what}: the Linux file holds Japanese in Shift-JIS")
            checks.same_file(f"{what}: the file, byte for byte", sides["windows"] / written, want)
    checks.has("check shows the batch file's Japanese", run_linux(jwhost, sides["linux"], "check", "gn.bat")[1],
               "全体を選択")
    checks.done()
