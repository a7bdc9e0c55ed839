"""The Windows program under Wine: one display, window manager and prefix for the whole
run, and the builds to run, as scripts/wine-tests.sh hands them over.

Environment:
  T572_WINE_BUILDS   the builds, "x86=FOLDER x64=FOLDER"; the first is the one the
                     single-build scenarios run (the shipped x86 build where it runs)
  T572_JWHOST, T572_GEN_EXCHANGE   the Linux build's jwhost and gen_exchange
  T572_WINE_WM       a window manager to start on the display (default none)
  T572_WINE_KEEP     1: keep the work folder for inspection
  T572_E2E_ONLY      run only the end-to-end scenarios whose names match (t_layout|t_keyboard)
"""

from __future__ import annotations

import errno
import os
import re
import shlex
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from winehelp import ROOT, Build, Checks, Driver, WineSession, alarm

DEFAULT_SECONDS = 120
# No window manager: the prefix leaves Wine's windows unmanaged (scripts/wine-env.sh), so
# hiding the dialog does not wait for one, and every window stays where the program puts it.
DEFAULT_WM = "none"




def _builds() -> dict[str, Build]:
    spec = os.environ.get("T572_WINE_BUILDS", "").split()
    if not spec:
        raise pytest.UsageError("T572_WINE_BUILDS is not set: run the suite through "
                                "scripts/wine-tests.sh (or e2e-wine.sh and the others)")
    builds = {}
    for item in spec:
        arch, folder = item.split("=", 1)
        builds[arch] = Build(arch, Path(folder))
    return builds


BUILDS = _builds()
FIRST = next(iter(BUILDS))


def x86_runs() -> bool:
    """Wine's 32-bit loader fails with exec format error where the kernel runs no x86: a shell
    reports it as status 126, a direct exec raises it."""
    try:
        return subprocess.run(["/usr/lib/wine/wine", "--version"],
                              capture_output=True).returncode != 126
    except OSError as e:
        if e.errno == errno.ENOEXEC:
            return False
        raise


def pytest_generate_tests(metafunc):
    if "build" in metafunc.fixturenames:
        archs = list(BUILDS) if metafunc.definition.get_closest_marker("all_builds") else [FIRST]
        metafunc.parametrize("build", [BUILDS[a] for a in archs], ids=archs)


def pytest_collection_modifyitems(config, items):
    only = os.environ.get("T572_E2E_ONLY")
    if not only:
        return
    keep, drop = [], []
    for item in items:
        name = getattr(item, "originalname", item.name)
        wanted = item.module.__name__ != "test_e2e" or re.fullmatch(f"(?:{only})", "t_" + name[5:])
        (keep if wanted else drop).append(item)
    config.hook.pytest_deselected(items=drop)
    items[:] = keep


@pytest.fixture(scope="session")
def work():
    folder = Path(tempfile.mkdtemp(prefix="t572-wine-tests."))
    yield folder
    if os.environ.get("T572_WINE_KEEP") == "1":
        print(f"work folder kept: {folder}")
    else:
        shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture(scope="session")
def wine(work):
    wm = os.environ.get("T572_WINE_WM", DEFAULT_WM)
    session = WineSession(work, None if wm == "none" else shlex.split(wm))
    try:
        session.start()
        yield session
    finally:
        session.stop()


@pytest.fixture(scope="session")
def jwhost() -> Path:
    path = Path(os.environ.get("T572_JWHOST", ROOT / "build/native/tools/jwhost/jwhost"))
    assert path.is_file(), f"missing {path}"
    return path


@pytest.fixture(scope="session")
def gen_exchange() -> Path:
    path = Path(os.environ.get("T572_GEN_EXCHANGE", ROOT / "build/native/bench/gen_exchange"))
    assert path.is_file(), f"missing {path}"
    return path


@pytest.fixture(scope="session")
def both_builds() -> tuple[Build, Build]:
    if "x86" not in BUILDS or "x64" not in BUILDS:
        if not x86_runs():
            pytest.skip("SKIPPED this machine runs no 32-bit x86 code (its kernel's IA-32 "
                        "emulation is off), so the shipped x86 build cannot be run beside "
                        "the x64 build here")
        pytest.skip("only one build handed over")
    return BUILDS["x86"], BUILDS["x64"]


@pytest.fixture
def drive(wine, build, work) -> Driver:
    return Driver(wine, build.drive, work / "drive.log")


@pytest.fixture
def checks():
    """The test ends with checks.done(); one that returned early still reports what failed."""
    c = Checks()
    yield c
    if not c.reported:
        c.done()


@pytest.fixture(autouse=True)
def bounded(request):
    """Every scenario within its time bound; every program it started ended after it."""
    marker = request.node.get_closest_marker("seconds")
    alarm(marker.args[0] if marker else DEFAULT_SECONDS)
    yield
    alarm(0)
    if "wine" in request.fixturenames:
        request.getfixturevalue("wine").end_programs()
