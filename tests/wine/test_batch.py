"""jwhost.exe play over a folder of drawings with -j 2 (--out-dir): the corpus drawings, read in
place, with the example's batch file run through cmd and its Windows build; each drawing
after the same bytes as the Linux jwhost's with the native build, and the batch file's
folder left as it was."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

from winehelp import ROOT, build_target

BAT = ROOT / "examples" / "transform" / "recolour.bat"
CORPUS = ROOT.parent / "shared" / "corpus" / "jww"
RANGE = "-1e6,-1e6,1e6,1e6"


def files(folder: Path) -> dict[str, bytes]:
    return {p.name: p.read_bytes() for p in sorted(folder.iterdir()) if p.is_file()}


@pytest.mark.seconds(900)
def test_jwhost_exe_plays_a_folder_two_at_once(wine, build, jwhost, work, checks):
    drawings = sorted(CORPUS.glob("*.jww"))
    if not drawings:
        pytest.skip(f"no corpus drawings in {CORPUS}")
    exe = build_target(build.folder, "jwhost")
    recolour = build_target(build.folder, "jwhost_recolour")
    folder = wine.drive_c / "batch テスト"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    shutil.copy(BAT, folder / "recolour.bat")
    shutil.copy(recolour, folder / "recolour.exe")
    before = files(folder)
    corpus = "Z:" + str(CORPUS).replace("/", "\\")
    rc, said = wine.run(exe, "play", "--bat", "C:\\batch テスト\\recolour.bat", corpus,
                        "--out-dir", "C:\\batch-out", "-j", "2", "--range", RANGE,
                        secs=600, cwd=folder)
    windows = wine.drive_c / "batch-out"
    checks.eq("jwhost.exe play --out-dir ended with 0", rc, 0)
    checks.has("a summary of the drawings", said, f"summary: {len(drawings)} drawings, ")
    checks.has("the batch file ran through cmd", said, "non_block.jww | 0 | played: ")
    checks.eq("the batch file's folder is left as it was", files(folder), before)

    native = jwhost.parent / "jwhost_recolour"
    assert native.is_file(), f"missing {native} (built with the native tests)"
    here = work / "batch-native"
    shutil.rmtree(here, ignore_errors=True)
    here.mkdir(parents=True)
    shutil.copy(BAT, here / "recolour.bat")
    shutil.copy(native, here / "recolour")
    linux = work / "batch-native-out"
    shutil.rmtree(linux, ignore_errors=True)
    done = subprocess.run([str(jwhost), "play", "--bat", str(here / "recolour.bat"), str(CORPUS),
                           "--out-dir", str(linux), "-j", "2", "--range", RANGE,
                           "--exec", str(here / "recolour")],
                          capture_output=True, text=True, timeout=300)
    checks.eq("the Linux jwhost ended with 0", done.returncode, 0)
    got = files(windows) if windows.is_dir() else {}
    checks.eq("a drawing after for each drawing", sorted(got), [d.name for d in drawings])
    checks.that(got == files(linux), "each drawing after is the Linux jwhost's, byte for byte",
                said + done.stdout + done.stderr)
    checks.done()
