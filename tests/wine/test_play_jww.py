"""jwhost.exe play on the host's own drawing (.jww) under Wine: the drawing after, written as
a .jww, is the Linux jwhost's byte for byte, for a corpus drawing with the example transform
(recolour) and a range. Written new; written over an existing file (the checked write's
rename over its target); and in place (the drawing replaced, NAME.jww.bak keeping it as it
was). On Windows the example runs as recolour.exe through cmd, on Linux its native build
through --exec: the answers are the same bytes (test_play.py), so the drawings after are."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

from winehelp import ROOT, build_target

BAT = ROOT / "examples" / "transform" / "recolour.bat"
DRAWING = ROOT.parent / "shared" / "corpus" / "jww" / "non_block.jww"
# Around part of the drawing, in drawing units: some entities are taken and redrawn.
RANGE = "-1000,-1900,3000,2200"
WINDOWS_FOLDER = "C:\\play jww"


def fresh(folder: Path, program: Path, name: str) -> Path:
    """A folder holding recolour.bat, its program (as name) and a copy of the drawing."""
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    shutil.copy(BAT, folder / "recolour.bat")
    shutil.copy(program, folder / name)
    shutil.copy(DRAWING, folder / "drawing.jww")
    shutil.copy(DRAWING, folder / "in-place.jww")
    return folder


def left_behind(folder: Path) -> list[str]:
    """Temporary files of the checked write still in the folder."""
    return sorted(p.name for p in folder.iterdir() if p.name.endswith(".jww-tmp"))


@pytest.mark.seconds(900)
def test_jwhost_exe_writes_the_drawing_after_as_linux(wine, build, jwhost, work, checks):
    if not DRAWING.is_file():
        pytest.skip(f"no corpus drawing {DRAWING}")
    exe = build_target(build.folder, "jwhost")
    recolour = build_target(build.folder, "jwhost_recolour")
    native = jwhost.parent / "jwhost_recolour"
    assert native.is_file(), f"missing {native} (built with the native tests)"

    linux = fresh(work / "play-jww-linux", native, native.name)

    def on_linux(*args: str) -> subprocess.CompletedProcess:
        return subprocess.run([str(jwhost), "play", "--bat", "recolour.bat", *args, "--range", RANGE,
                               "--exec", str(linux / native.name)],
                              cwd=linux, capture_output=True, text=True, timeout=300)

    done = on_linux("drawing.jww", "-o", "after.jww")
    assert done.returncode == 0, done.stderr
    done = on_linux("in-place.jww", "--in-place")
    assert done.returncode == 0, done.stderr
    want = linux / "after.jww"
    checks.that(want.read_bytes() != DRAWING.read_bytes(), "the Linux drawing after differs from the drawing")
    checks.same_file("the Linux drawing in place is its -o output", linux / "in-place.jww", want)

    windows = fresh(wine.drive_c / "play jww", recolour, "recolour.exe")

    def on_windows(*args: str) -> tuple[int, str]:
        return wine.run(exe, "play", "--bat", f"{WINDOWS_FOLDER}\\recolour.bat", *args, "--range", RANGE,
                        secs=300, cwd=windows)

    # -o a new file, then -o over it: the second write replaces what is there.
    after = windows / "after.jww"
    for what in ("a new file", "an existing file"):
        if what == "an existing file":
            shutil.copy(DRAWING, after)
        rc, said = on_windows(f"{WINDOWS_FOLDER}\\drawing.jww", "-o", f"{WINDOWS_FOLDER}\\after.jww")
        checks.eq(f"-o {what}: jwhost.exe play ended with 0", rc, 0)
        checks.has(f"-o {what}: the batch file ran through cmd /c", said, "ran: cmd /c ")
        checks.same_file(f"-o {what}: the drawing after is the Linux jwhost's, byte for byte", after, want)
        checks.same_file(f"-o {what}: the drawing played is unchanged", windows / "drawing.jww", DRAWING)
        checks.eq(f"-o {what}: no temporary file left", left_behind(windows), [])

    rc, said = on_windows(f"{WINDOWS_FOLDER}\\in-place.jww", "--in-place")
    checks.eq("--in-place: jwhost.exe play ended with 0", rc, 0)
    checks.same_file("--in-place: the drawing is the Linux drawing after", windows / "in-place.jww", want)
    checks.same_file("--in-place: NAME.jww.bak keeps the drawing as it was", windows / "in-place.jww.bak",
                     DRAWING)
    checks.same_file("--in-place: the same backup as on Linux", windows / "in-place.jww.bak",
                     linux / "in-place.jww.bak")
    checks.eq("--in-place: no temporary file left", left_behind(windows), [])
    # A second run would overwrite the backup: refused, the drawing left as the first made it.
    rc, said = on_windows(f"{WINDOWS_FOLDER}\\in-place.jww", "--in-place")
    checks.eq("--in-place again: refused with status 2", rc, 2)
    checks.has("--in-place again: says why", said, "in-place.jww.bak, which exists")
    checks.same_file("--in-place again: the drawing unchanged", windows / "in-place.jww", want)
    checks.done()
