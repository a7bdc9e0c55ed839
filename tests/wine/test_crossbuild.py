"""The Windows and Linux builds compute the same answers: random exchange files go through
t572.exe under Wine, confirmed with OK as a user does, and through jwhost's headless run of
the same dialog; the two answers must be the same bytes. Two large files are among them:
a selection of every kind, and a million circles, whose answer is large enough that the
program sets most of it aside in a scratch file and reads it back to write it.

Environment: T572_CROSS_SEED (seed of the first file; default random, printed),
T572_CROSS_SIZE (entities of the small files, 5000), T572_CROSS_LARGE (entities of the
large selection, 100000; 0 leaves it out), T572_CROSS_HUGE (circles of the largest file,
1000000; 0 leaves it out).
"""

from __future__ import annotations

import os
import random
import re
import shutil
import subprocess

import pytest

from winehelp import Driver, dat_bytes, file_difference, run_jwhost

SEED = int(os.environ.get("T572_CROSS_SEED") or random.randrange(2**30))
SMALL = int(os.environ.get("T572_CROSS_SIZE", "5000"))
LARGE = int(os.environ.get("T572_CROSS_LARGE", "100000"))
HUGE = int(os.environ.get("T572_CROSS_HUGE", "1000000"))

# name, kind, entities, seed offset, encoding, lines, spacing
CASES = [
    ("circles-sjis-two", "circles", SMALL, 0, "sjis", 2, "1"),
    ("circles-utf8-one", "circles", SMALL, 1, "utf8", 1, "1"),
    ("selection-sjis-one", "selection", SMALL, 2, "sjis", 1, "1"),
    ("selection-utf8-two", "selection", SMALL, 3, "utf8", 2, "0.35"),
]
if LARGE > 0:
    CASES.append(("large-selection-sjis-two", "selection", LARGE, 4, "sjis", 2, "2.5"))
if HUGE > 0:
    CASES.append(("huge-circles-sjis-two", "circles", HUGE, 5, "sjis", 2, "1"))


@pytest.mark.seconds(1200)
@pytest.mark.parametrize("name,kind,n,offset,enc,lines,dst", CASES, ids=[c[0] for c in CASES])
def test_windows_and_linux_alike(wine, build, work, jwhost, gen_exchange,
                                 name, kind, n, offset, enc, lines, dst):
    seed = SEED + offset
    what = f"{kind}, {n} entities, seed {seed}, {enc}, {lines} line(s)"
    exchange = work / "cross" / f"{name}.txt"
    exchange.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run([str(gen_exchange), "--kind", kind, "--seed", str(seed),
                    *(["--utf8"] if enc == "utf8" else []), str(n), str(exchange)],
                   check=True, stdout=subprocess.DEVNULL, timeout=300)

    # The shipped program, as the host starts it, with its settings file beside it.
    folder = work / "cross" / name
    folder.mkdir()
    shutil.copy(build.exe, folder / "t572.exe")
    shutil.copy(exchange, folder / "JWC_TEMP.TXT")
    (folder / "t572.dat").write_bytes(dat_bytes(10, 20, 0, 0, 0, 1 if lines == 2 else 0, dst))
    proc = wine.start_program(folder / "t572.exe", cwd=folder)
    drive = Driver(wine, build.drive, work / "drive.log")
    driven = drive("wait-dialog 120 click Button1 wait-gone 600", secs=900)
    rc = wine.wait(proc, 600)

    # The Linux build on the same input and values.
    host = work / "cross" / f"{name}-host"
    done = run_jwhost(jwhost, host, "run", host, "--input", exchange, "--col", "0", "--ltp", "0",
                      "--wid", "0", "--two" if lines == 2 else "--one", "--dst", dst)
    joins = sum(1 for l in (host / "JWC_TEMP.TXT").read_bytes().split(b"\r\n")
                if re.match(rb"-?[0-9]", l)) if done.returncode == 0 else 0
    assert driven, f"{what}: the driver: {drive.out}"
    assert rc == 0, f"{what}: t572.exe ended with {rc}"
    assert done.returncode == 0, f"{what}: jwhost: {done.stderr}"
    assert joins > 0, f"{what}: no lines from jwhost"
    diff = file_difference(folder / "JWC_TEMP.TXT", host / "JWC_TEMP.TXT")
    assert diff is None, f"{what}: {diff}"
    print(f"{name} ({what}): {joins} lines alike")
    exchange.unlink()
