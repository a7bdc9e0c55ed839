"""tools/capture/capture.bat, the batch file that records a real drawing: the host reads
every directive it asks for and nothing it would misread; run through Wine's cmd in
folders as a user may name them, it copies JWC_TEMP.TXT byte for byte to
captures\\<date digits>-<n>.txt and leaves JWC_TEMP.TXT as it was, so the host, finding
"hq" still first, draws nothing; without JWC_TEMP.TXT it ends with 1 and writes nothing.
"""

from __future__ import annotations

import datetime
import re
import shutil

import pytest

from winehelp import ENDS, ROOT, run_jwhost

BAT = ROOT / "tools" / "capture" / "capture.bat"
FULL = ROOT / "examples" / "three_circles.txt"
# What the batch file asks the host for.
DIRECTIVES = ["#jww", "#cd", "#h1", "#hc", "#g1", "#gn", "#zz", "#zc", "#zs", "#hf", "#zw", "#e"]
# Japanese and blanks; a "!" (delayed expansion) and parentheses (blocks) in cmd.
FOLDERS = {"japanese": "Jw_cad 外部変形/capture テスト", "punctuation": "jww/a!b (1)"}


@pytest.fixture(scope="module")
def host_file(jwhost, work):
    """JWC_TEMP.TXT as the host writes it for capture.bat from a full exchange file."""
    out = work / "capture" / "JWC_TEMP.TXT"
    done = run_jwhost(jwhost, out.parent, "host-write", "--bat", BAT, FULL, "-o", out)
    assert done.returncode == 0, f"jwhost host-write: {done.stderr}"
    assert out.read_bytes()[:2] == b"hq", "host-write gave no hq file"
    return out


def test_host_reads_every_directive(jwhost, work):
    done = run_jwhost(jwhost, work, "check", BAT)
    assert done.returncode == 0, f"jwhost check ended with {done.returncode}: {done.stdout}{done.stderr}"
    out = done.stdout + done.stderr
    missing = [d for d in DIRECTIVES if not re.search(rf"(^|[^a-z0-9]){d}([^a-z0-9]|$)", out, re.M)]
    assert not missing, f"jwhost check does not list {missing}: {out}"


@pytest.mark.parametrize("kind", list(FOLDERS))
def test_two_captures(wine, jwhost, work, host_file, checks, kind):
    """Two runs in the batch file's folder, as the host runs it with #cd."""
    folder = wine.drive_c / "capture" / FOLDERS[kind]
    where = "C:\\capture\\" + FOLDERS[kind].replace("/", "\\")
    folder.mkdir(parents=True)
    shutil.copy(BAT, folder / "capture.bat")
    shutil.copy(host_file, folder / "JWC_TEMP.TXT")
    names = []
    for n in (1, 2):
        rc, out = wine.run("cmd", "/c", "capture.bat", cwd=folder, secs=ENDS)
        assert rc == 0, f"{where}: run {n} ended with {rc}: {out}"
        name = next((l.split("captures\\", 1)[1] for l in out.splitlines()
                     if l.startswith("capture: captures\\")), None)
        assert name, f"{where}: run {n} named no capture: {out}"
        names.append(name)
    stem = names[0].removesuffix("-1.txt")
    checks.that(stem.isdigit() and names[0] == f"{stem}-1.txt", "the first capture is <digits>-1.txt",
                names[0])
    checks.that(str(datetime.date.today().year) in stem, "its digits hold the year", stem)
    checks.eq("the second capture", names[1], f"{stem}-2.txt")
    checks.eq("captures holds the two", sorted(p.name for p in (folder / "captures").iterdir()),
              [f"{stem}-1.txt", f"{stem}-2.txt"])
    for name in names:
        checks.same_file(f"captures\\{name} is a byte copy", folder / "captures" / name, host_file)
    checks.same_file("JWC_TEMP.TXT untouched", folder / "JWC_TEMP.TXT", host_file)
    # The host's side after the run: the drawing as it was.
    after = work / "capture" / f"after-{kind}.txt"
    done = run_jwhost(jwhost, after.parent, "host-read", "--bat", BAT, FULL,
                      folder / "JWC_TEMP.TXT", "-o", after)
    checks.eq("jwhost host-read", done.returncode, 0)
    checks.same_file("the host draws nothing from the file capture.bat leaves", after, FULL)
    checks.done()


def test_without_exchange_file(wine):
    folder = wine.drive_c / "capture" / "empty"
    folder.mkdir(parents=True)
    shutil.copy(BAT, folder / "capture.bat")
    rc, out = wine.run("cmd", "/c", "capture.bat", cwd=folder, secs=ENDS)
    assert rc == 1, f"ended with {rc}, expected 1: {out}"
    assert not (folder / "captures").exists(), "a captures folder was made"
