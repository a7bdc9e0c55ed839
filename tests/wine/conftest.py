"""The Windows program under Wine: one display and prefix for the whole run, and the builds
to run, as scripts/test.sh hands them over (scripts/test.sh --wine runs the suite alone).

Environment:
  T572_WINE_BUILDS   the builds, "x86=FOLDER x64=FOLDER"; the first is the one the
                     single-build scenarios run (the shipped x86 build where it runs)
  T572_JWHOST, T572_GEN_EXCHANGE   the Linux build's jwhost and gen_exchange
  T572_WINE_WM       a window manager to start on the display (default none)
  T572_KEEP          1: keep the work folder for inspection
  T572_SHOTS         folder for the screenshots (default build/screenshots)
"""

from __future__ import annotations

import errno
import os
import shlex
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

import releasehelp
from winehelp import ROOT, Build, Checks, Driver, WineSession, alarm

# A backstop: each wait in a scenario has its own bound and says what it waited for.
DEFAULT_SECONDS = 600
# No window manager: the prefix leaves Wine's windows unmanaged (scripts/wine-env.sh), so
# hiding the dialog does not wait for one, and every window stays where the program puts it.
DEFAULT_WM = "none"




def _builds() -> dict[str, Build]:
    handed = os.environ.get("T572_WINE_BUILDS", "").split()
    if not handed:
        raise pytest.UsageError("T572_WINE_BUILDS is not set: run the suite through "
                                "scripts/test.sh --wine")
    builds = {}
    for item in handed:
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


@pytest.fixture(scope="session")
def work():
    folder = Path(tempfile.mkdtemp(prefix="t572-wine-tests."))
    yield folder
    if os.environ.get("T572_KEEP") == "1":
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


@pytest.fixture(scope="session", autouse=True)
def release_builds_beside(request, work):
    """The release's and the kit's builds start with the session where a selected test
    needs them, and compile while the scenarios before them wait on Wine."""
    wanted = {name for item in request.session.items for name in item.fixturenames}
    if wanted & {"release", "kit", "builds"}:
        releasehelp.start(work, request.getfixturevalue("jwhost"), FIRST, kit="builds" in wanted)
    yield
    releasehelp.stop()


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
