"""The shipped x86 t572.exe and the x64 build write the same bytes: each example file with
a few dialog settings, on both builds, answers and settings files compared byte for byte."""

from __future__ import annotations

import shutil
from pathlib import Path

import pytest

from winehelp import ENDS, ROOT, Driver, file_difference

EXAMPLES = sorted((ROOT / "examples").glob("*.txt"))
# The defaults; two lines at a spacing with a colour, type and width; one line at the first
# SXF colour and a wide pen.
SETTINGS = [
    "",
    "select ComboBox1 3 select ComboBox2 12 settext Edit1 35 click RadioButton2 settext Edit2 2.5",
    "select ComboBox1 10 settext Edit1 140 click RadioButton1",
]


def run_one(wine, build, folder: Path, example: Path, setting: str, log: Path) -> str | None:
    """The program's answer on the example in folder, confirmed with Enter: None, or what
    went wrong."""
    folder.mkdir(parents=True)
    shutil.copy(build.exe, folder / "t572.exe")
    shutil.copy(example, folder / "JWC_TEMP.TXT")
    proc = wine.start_program(folder / "t572.exe", cwd=folder)
    drive = Driver(wine, build.drive, log)
    driven = drive("wait-dialog 120", setting, "key ENTER wait-gone 60")
    rc = wine.wait(proc, ENDS)
    if not driven:
        return f"the driver: {drive.out}"
    return None if rc == 0 else f"the program ended with {rc}"


@pytest.mark.parametrize("setting", range(len(SETTINGS)))
@pytest.mark.parametrize("example", EXAMPLES, ids=[e.stem for e in EXAMPLES])
def test_same_bytes_on_both_builds(wine, work, both_builds, example, setting):
    name = f"{example.stem}-{setting}"
    folders = {}
    for build in both_builds:
        folders[build.arch] = work / "examples" / build.arch / name
        fault = run_one(wine, build, folders[build.arch], example, SETTINGS[setting], work / "drive.log")
        assert fault is None, f"the {build.arch} run: {fault}"
    x86, x64 = folders["x86"], folders["x64"]
    # Both files kept as copied would compare equal too.
    answer = x86 / "JWC_TEMP.TXT"
    assert answer.is_file() and answer.read_bytes() != example.read_bytes(), "no answer written"
    for f in ("JWC_TEMP.TXT", "t572.dat"):
        diff = file_difference(x64 / f, x86 / f)
        assert diff is None, f"{f} differs between the builds: {diff}"
