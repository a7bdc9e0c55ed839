"""The Wine session, the programs run in it, the test driver and file comparison.

Every process started here is recorded by its pid and ended by pid; nothing is looked up
by name.
"""

from __future__ import annotations

import os
import signal
import subprocess
import threading
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE_ENV_SH = ROOT / "scripts" / "wine-env.sh"
WINE64 = os.environ.get("WINE64", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("WINESERVER", "/usr/lib/wine/wineserver")
# Japanese Windows: code page 932. Wine converts file names and command lines through the
# Linux locale, so the Japanese folder names need ja_JP.UTF-8 (built by wine-env.sh).
LOCALE = {"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8"}
SCREEN = (1024, 768)  # the virtual display's size, as scripts/wine-env.sh starts it
# Bounds for one event on a loaded machine (two compiles beside the suite): a program
# ending after its dialog has gone, and a test driver's run of several waits.
ENDS = 120
DRIVER_SECS = 600
# Screenshots for looking at the dialog (the suite writes them; nothing compares them).
SHOTS = Path(os.environ.get("T572_SHOTS", ROOT / "build" / "screenshots"))


def read_build_info(folder: Path) -> dict[str, str]:
    """The facts CMake wrote into a Windows build's build-info.sh."""
    facts = {}
    for line in (folder / "app" / "win32" / "build-info.sh").read_text().splitlines():
        if "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            facts[key] = value
    return facts


@dataclass
class Build:
    arch: str
    folder: Path
    exe: Path = field(init=False)
    drive: Path = field(init=False)

    def __post_init__(self):
        facts = read_build_info(self.folder)
        if facts["T572_ARCH"] != self.arch:
            raise ValueError(f"{self.folder} is the {facts['T572_ARCH']} build, not {self.arch}")
        self.exe = self.folder / facts["T572_EXE"]
        self.drive = self.folder / facts["T572_DRIVE"]


def _stop(proc: subprocess.Popen, grace: float = 5) -> None:
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class WineSession:
    """A private Xvfb display, optionally with a window manager, and a throw-away Wine
    prefix, both made by scripts/wine-env.sh, the one place that makes them."""

    def __init__(self, work: Path, window_manager: list[str] | None):
        self.work = work
        self.window_manager = window_manager
        self.wm: subprocess.Popen | None = None
        self.made: dict[str, str] = {}
        self.programs: list[subprocess.Popen] = []
        self.env = dict(os.environ)

    # ---- start and stop -------------------------------------------------------------------

    def start(self) -> None:
        done = subprocess.run(["bash", str(WINE_ENV_SH), "start"], env=self.env,
                              capture_output=True, text=True, timeout=900)
        self.made = dict(l.split("=", 1) for l in done.stdout.splitlines() if "=" in l)
        if done.returncode != 0:
            raise RuntimeError("the Wine environment was not made: " + done.stderr[-2000:])
        self.env.update(DISPLAY=self.made["DISPLAY"], WINEPREFIX=self.made["WINEPREFIX"])
        if self.made.get("LOCPATH"):
            self.env["LOCPATH"] = self.made["LOCPATH"]
        self.env.update(WINEARCH="win64", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.env.update(LOCALE)
        if self.window_manager:
            self.wm = subprocess.Popen(self.window_manager, env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @property
    def prefix(self) -> Path | None:
        return Path(self.made["WINEPREFIX"]) if self.made.get("WINEPREFIX") else None

    def stop(self) -> None:
        self.end_programs()
        if self.wm is not None:
            _stop(self.wm)
            self.wm = None
        if self.made:
            # Ends this prefix's wineserver and the Windows processes it runs, and the
            # display, by its pid; nothing else.
            subprocess.run(["bash", str(WINE_ENV_SH), "stop"], timeout=300,
                           env=dict(self.env, WINEPREFIX=self.made.get("WINEPREFIX", ""),
                                    XVFB_PID=self.made.get("XVFB_PID", "")))
            self.made = {}

    # ---- programs ---------------------------------------------------------------------------

    @property
    def drive_c(self) -> Path:
        assert self.prefix is not None
        return self.prefix / "drive_c"

    def start_program(self, *args: str | Path, cwd: Path | None = None) -> subprocess.Popen:
        """Starts a Windows program in the background; ended at the latest by end_programs."""
        proc = subprocess.Popen([WINE64, *map(str, args)], cwd=cwd, env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.programs.append(proc)
        return proc

    def wait(self, proc: subprocess.Popen, secs: float = ENDS) -> int:
        """The program's exit status, or 124 when it did not end within secs (it is ended)."""
        try:
            return proc.wait(secs)
        except subprocess.TimeoutExpired:
            print(f"    waited {secs} s for {proc.args[1]} to end; ended it")
            _stop(proc)
            return 124
        finally:
            if proc in self.programs and proc.poll() is not None:
                self.programs.remove(proc)

    def end_programs(self) -> None:
        for proc in self.programs:
            _stop(proc)
        self.programs.clear()

    def run(self, *args: str | Path, secs: float, cwd: Path | None = None) -> tuple[int, str]:
        """Runs a Windows program to its end within secs: (status, output as text)."""
        proc = subprocess.Popen([WINE64, *map(str, args)], cwd=cwd, env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.programs.append(proc)  # ended by end_programs should the scenario's time run out
        try:
            out, _ = proc.communicate(timeout=secs)
            rc = proc.returncode
        except subprocess.TimeoutExpired:
            _stop(proc)
            out, _ = proc.communicate()
            out += f"\nwaited {secs} s for {Path(str(args[0])).name} to end; ended it\n".encode()
            rc = 124
        self.programs.remove(proc)
        return rc, out.decode("utf-8", "replace").replace("\r", "")


def screenshot(wine: WineSession, name: str, crop: tuple[int, int, int, int] | None = None) -> None:
    """The virtual screen into SHOTS/name: the part crop = (left, top, width, height), or
    every window on it (its empty part is black and is trimmed away)."""
    SHOTS.mkdir(parents=True, exist_ok=True)
    root = wine.work / "root.png"
    if subprocess.run(["import", "-window", "root", str(root)], env=wine.env, timeout=ENDS).returncode:
        print(f"no screenshot {name}: import failed")
        return
    if crop:
        left, top, width, height = crop
        how = ["-crop", f"{width}x{height}+{max(left, 0)}+{max(top, 0)}"]
    else:
        how = ["-bordercolor", "black", "-border", "1", "-trim", "-bordercolor", "black", "-border", "10"]
    subprocess.run(["convert", str(root), *how, "+repage", str(SHOTS / name)], timeout=ENDS)
    print(f"wrote {SHOTS / name}")


class Driver:
    """t572drive.exe: finds the dialog from a second program in the same Wine session and
    works its controls (see its usage in app/win32/test/t572drive.cpp)."""

    def __init__(self, wine: WineSession, exe: Path, log: Path):
        self.wine = wine
        self.exe = exe
        self.log = log
        self.rc = 0
        self.out = ""

    def __call__(self, *commands: str | int | float, secs: float = DRIVER_SECS) -> bool:
        """Runs the commands; True when every one succeeded. Output in .out, status in .rc."""
        words = [str(w) for c in commands for w in (c.split() if isinstance(c, str) else [c])]
        self.rc, self.out = self.wine.run(self.exe, *words, secs=secs)
        with self.log.open("a", encoding="utf-8") as log:
            log.write(f"drive {' '.join(words)} -> {self.rc}\n{self.out}\n")
        return self.rc == 0

    def lines(self) -> list[str]:
        return self.out.splitlines()

    def field(self, name: str) -> str:
        """One control's line of the last dump."""
        return next((l for l in self.lines() if l.startswith(f"control {name} ")), "")

    def pos(self) -> tuple[int, int] | None:
        for l in self.lines():
            if l.startswith("pos "):
                x, y = l.split()[1:3]
                return int(x), int(y)
        return None


# ---- Checks ---------------------------------------------------------------------------------


# Held while a preset's build folder is built: the release's builds (releasehelp.py) run in
# a thread of their own, and two builds at once in one folder would spoil it.
build_lock = threading.Lock()


def build_target(folder: Path, target: str) -> Path:
    """A jwhost target of a Windows build folder, built every time (an up-to-date build does
    nothing): an exe left from an earlier commit would otherwise be run in place of this one."""
    with build_lock:
        done = subprocess.run(["cmake", "--build", str(folder), "--target", target],
                              capture_output=True, text=True, timeout=900)
    assert done.returncode == 0, f"building {target} failed: {done.stdout[-2000:]}{done.stderr[-2000:]}"
    exe = folder / "tools" / "jwhost" / f"{target}.exe"
    assert exe.is_file(), f"missing {exe}"
    return exe


def od(data: bytes, at: int) -> str:
    """A few bytes around an offset, as hex and text."""
    lo = max(0, at - 16)
    chunk = data[lo:at + 32]
    return f"@{lo}: {chunk.hex(' ')} {chunk!r}"


def file_difference(actual: Path, expected: Path) -> str | None:
    """None when both files hold the same bytes, else what differs."""
    for path in (actual, expected):
        if not path.is_file():
            return f"{path} is missing"
    a, e = actual.read_bytes(), expected.read_bytes()
    if a == e:
        return None
    at = next((i for i, (x, y) in enumerate(zip(a, e)) if x != y), min(len(a), len(e)))
    return (f"{actual} ({len(a)} bytes) differs from {expected} ({len(e)} bytes) at byte {at}\n"
            f"  actual   {od(a, at)}\n  expected {od(e, at)}")


class Checks:
    """Checks that go on after one fails, as a scenario has several; done() fails the test
    with every failed check."""

    def __init__(self):
        self.failed: list[str] = []
        self.passed: list[str] = []
        self.reported = False

    def that(self, ok: bool, what: str, why: str = "") -> bool:
        (self.passed if ok else self.failed).append(what if ok else f"{what}: {why}")
        print(("    ok    " if ok else "    FAIL  ") + what + ("" if ok else f": {why}"))
        return ok

    def eq(self, what, got, want) -> bool:
        return self.that(got == want, what, f"got [{got}], expected [{want}]")

    def line(self, what: str, text: str, want: str) -> bool:
        return self.that(want in text.splitlines(), what, f"no line [{want}] in [{text}]")

    def has(self, what: str, text: str, want: str) -> bool:
        return self.that(want in text, what, f"[{want}] not in [{text}]")

    def same_file(self, what: str, actual: Path, expected: Path) -> bool:
        diff = file_difference(actual, expected)
        return self.that(diff is None, what, diff or "")

    def no_file(self, what: str, path: Path) -> bool:
        return self.that(not path.exists(), what, f"{path} exists")

    def done(self) -> None:
        self.reported = True
        if self.failed:
            raise AssertionError("\n".join(self.failed))


def dat_bytes(*values) -> bytes:
    """A settings file t572.dat holding the seven values."""
    return b"\xef\xbb\xbf" + b"".join(f"{v}\r\n".encode() for v in values)


def run_jwhost(jwhost: Path, folder: Path, *args: str | Path) -> subprocess.CompletedProcess:
    folder.mkdir(parents=True, exist_ok=True)
    return subprocess.run([str(jwhost), *map(str, args)], capture_output=True, text=True,
                          timeout=300)


def expected_answer(jwhost: Path, folder: Path, exchange: Path, *options: str) -> Path:
    """The answer the same dialog logic writes, by jwhost's headless run."""
    done = run_jwhost(jwhost, folder, "run", folder, "--input", exchange, *options)
    assert done.returncode == 0, f"jwhost run failed: {done.stderr}"
    return folder / "JWC_TEMP.TXT"


class Deadline(Exception):
    pass


def alarm(secs: int):
    """Raises Deadline in the test after secs (0 turns it off)."""
    def ring(signum, frame):
        raise Deadline(f"the scenario took longer than its {secs} s")
    signal.signal(signal.SIGALRM, ring)
    signal.alarm(secs)
