"""jwhost play with the example transform: the batch file through Wine's cmd starting the
Windows build of recolour.exe, against the native build run in its place with --exec; and
jwhost.exe itself, whose play runs the batch file through cmd /c."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

from winehelp import ROOT, build_target

BAT = ROOT / "examples" / "transform" / "recolour.bat"
FULL = ROOT / "examples" / "full" / "floor_plan.txt"


def folder_with(root: Path, exe: Path) -> Path:
    """recolour.bat and its program in a folder with a blank and Japanese in its name."""
    shutil.rmtree(root, ignore_errors=True)
    root.mkdir(parents=True)
    shutil.copy(BAT, root / "recolour.bat")
    shutil.copy(exe, root / exe.name)
    return root


def native_after(jwhost: Path, work: Path) -> bytes:
    """The drawing after, with the native build of the example run by --exec."""
    native = jwhost.parent / "jwhost_recolour"
    assert native.is_file(), f"missing {native} (built with the native tests)"
    folder = folder_with(work / "play-native", native)
    out = work / "after-native.txt"
    done = subprocess.run([str(jwhost), "play", "--bat", str(folder / "recolour.bat"), str(FULL),
                           "-o", str(out), "--exec", str(folder / native.name)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return out.read_bytes()


@pytest.mark.seconds(900)
def test_play_through_wines_cmd(wine, build, jwhost, work, checks):
    recolour = build_target(build.folder, "jwhost_recolour")
    folder = folder_with(wine.drive_c / "play テスト" / "外部変形", recolour)
    shutil.move(folder / recolour.name, folder / "recolour.exe")
    out, svg = work / "after-wine.txt", work / "play.svg"
    done = subprocess.run([str(jwhost), "play", "--bat", str(folder / "recolour.bat"), str(FULL),
                           "-o", str(out), "--svg", str(svg)],
                          capture_output=True, text=True, timeout=300, env=wine.env)
    checks.eq("jwhost play ended with 0", done.returncode, 0)
    checks.has("the batch file ran through Wine's cmd", done.stdout, "(Wine's cmd) (exit status 0)")
    checks.has("what the user selects with", done.stdout, "shown while selecting: Select the entities to recolour")
    checks.that(out.is_file() and out.read_bytes() == native_after(jwhost, work),
                "the drawing after is the native build's, byte for byte", done.stderr)
    checks.has("the drawing as SVG", svg.read_text(encoding="utf-8") if svg.is_file() else "", "</svg>")
    checks.done()


@pytest.mark.seconds(900)
def test_jwhost_exe_plays_through_cmd(wine, build, jwhost, work, checks):
    exe = build_target(build.folder, "jwhost")
    recolour = build_target(build.folder, "jwhost_recolour")
    folder = folder_with(wine.drive_c / "play-exe", recolour)
    shutil.move(folder / recolour.name, folder / "recolour.exe")
    shutil.copy(FULL, folder / "floor_plan.txt")
    rc, said = wine.run(exe, "play", "--bat", "C:\\play-exe\\recolour.bat", "C:\\play-exe\\floor_plan.txt",
                        "-o", "C:\\play-exe\\after.txt", secs=300, cwd=folder)
    checks.eq("jwhost.exe play ended with 0", rc, 0)
    checks.has("the batch file ran through cmd /c", said, "ran: cmd /c ")
    after = folder / "after.txt"
    checks.that(after.is_file() and after.read_bytes() == native_after(jwhost, work),
                "the drawing after is the Linux jwhost's, byte for byte", said)
    checks.done()
