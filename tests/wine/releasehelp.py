"""The builds the release and kit tests share, made once per session in a thread of their
own: they start when the session begins, where a selected test needs them, and compile
while the scenarios before them wait on Wine, one at a time in the order the tests want
them (the first zips, the kit's builds, the second zips).

- The release: the zips from the preset builds (build/windows, the shipped x86 t572.exe,
  and build/windows-x64, the kit's jwhost.exe, as scripts/test.sh built them) and from clean
  builds of this commit in other folders, so that both zips are checked for
  reproducibility from the one pair of releases.
- The kit's builds: the examples built from the kit's files alone (KitBuilds).
"""

from __future__ import annotations

import os
import re
import shlex
import shutil
import signal
import subprocess
import threading
import zipfile
from concurrent.futures import Future, ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

from winehelp import ROOT, build_lock, read_build_info

BUILD_SECONDS = 1800
JOBS = str(os.cpu_count() or 2)


@dataclass
class Release:
    builds: list[Path]      # the x86 build folders (t572.exe): the preset's and a clean one
    outs: list[Path]        # their release folders
    facts: dict[str, str]   # build-info.sh of the first x86 build
    kit_facts: dict[str, str]  # build-info.sh of the first x64 build (jwhost.exe)
    name: str               # t572-<version>
    sdk: str                # t572-sdk-<version>

    def zip(self, which: str, n: int = 0) -> Path:
        return self.outs[n] / f"{which}.zip"

    @property
    def program_zip(self) -> Path:
        return self.zip(self.name)

    @property
    def kit_zip(self) -> Path:
        return self.zip(self.sdk)


# ---- Commands in the builds' thread, ended with the session ------------------------------

_running: set[subprocess.Popen] = set()
_lock = threading.Lock()
_stopping = False


def _run(cmd: list[str | Path], log: Path, **kw) -> None:
    """Runs cmd with its output appended to log, in a process group of its own so that the
    session's end can stop it with the compilers it started."""
    with log.open("a") as out:
        out.write(f"$ {' '.join(map(str, cmd))}\n")
        out.flush()
        with _lock:
            if _stopping:
                raise AssertionError("the session ended before the builds did")
            proc = subprocess.Popen([str(c) for c in cmd], stdout=out, stderr=subprocess.STDOUT,
                                    start_new_session=True, **kw)
            _running.add(proc)
        try:
            rc = proc.wait(timeout=BUILD_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            raise AssertionError(f"{' '.join(map(str, cmd))} still running after "
                                 f"{BUILD_SECONDS} s:\n" + log.read_text()[-3000:])
        finally:
            with _lock:
                _running.discard(proc)
    if rc != 0:
        raise AssertionError(f"{' '.join(map(str, cmd))} failed:\n" + log.read_text()[-3000:])


def _zip_build(n: int, work: Path, jwhost: Path) -> tuple[Path, Path, Path]:
    """Builds n zipped by release.sh into a folder of their own: 1, the presets' builds; 2,
    clean ones in other folders. Each pair is the x86 build of t572.exe and the x64 build of
    the kit's jwhost.exe. Gives the x86 build, the x64 build and the release folder."""
    out, log = work / f"release-out{n}", work / f"release{n}.log"
    if n == 1:
        # The preset folders, which tests also build targets in (build_target): one at a time.
        with build_lock:
            return _zip(ROOT / "build" / "windows", ROOT / "build" / "windows-x64", out, log,
                        jwhost, lambda preset: _run(["cmake", "--preset", preset], log, cwd=ROOT))
    builds = {"windows": work / "release-build", "windows-x64": work / "release-build-x64"}
    toolchain = {"windows": "mingw-w64-i686.cmake", "windows-x64": "mingw-w64-x86_64.cmake"}
    return _zip(builds["windows"], builds["windows-x64"], out, log, jwhost, lambda preset: _run(
        ["cmake", "-S", ROOT, "-B", builds[preset],
         f"-DCMAKE_TOOLCHAIN_FILE={ROOT / 'cmake' / toolchain[preset]}",
         "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF"], log))


def _zip(x86: Path, x64: Path, out: Path, log: Path, jwhost: Path,
         configure) -> tuple[Path, Path, Path]:
    configure("windows")
    _run(["cmake", "--build", x86, "-j", JOBS, "--target", "t572"], log)
    configure("windows-x64")
    _run(["cmake", "--build", x64, "-j", JOBS, "--target", "jwhost"], log)
    env = dict(os.environ, T572_WINDOWS_BUILD=str(x86), T572_WINDOWS_X64_BUILD=str(x64),
               T572_RELEASE_OUT=str(out), T572_JWHOST=str(jwhost))
    _run([ROOT / "scripts/release.sh"], log, env=env, cwd=ROOT)
    return x86, x64, out


def _release(first: tuple[Path, Path, Path], second: tuple[Path, Path, Path]) -> Release:
    facts = read_build_info(first[0])
    return Release([first[0], second[0]], [first[2], second[2]], facts, read_build_info(first[1]),
                   facts["T572_RELEASE_NAME"], f"t572-sdk-{facts['T572_VERSION']}")


class KitBuilds:
    """The examples and the template built from the kit's files, each way the guide shows
    once: the template copied and renamed "mytick" as the guide walks through it; for
    Windows (the arch this machine runs under Wine) with the guide's two commands and the
    kit's toolchain file, through add_subdirectory; natively against the installed library;
    and where x86 does not run, the x86 build configured only (its compiler named on the
    command line, no toolchain file), for its compile commands."""

    def __init__(self, K: Path, work: Path, arch: str):
        self.log = work / "kit-build.log"
        self.log.write_text("")
        self.arch = arch
        # The guide's parent project, word for word.
        guide = (K / "README.txt").read_text(encoding="utf-8-sig").replace("\r\n", "\n")
        parent = re.search(r"^     (cmake_minimum_required.*?add_subdirectory\(template\))$", guide,
                           re.S | re.M)
        assert parent, "no parent project in the guide"
        # The template copied and renamed as the guide says, and added to the parent project.
        shutil.copytree(K / "template", K / "mytick")
        for ext in ("cpp", "bat"):
            (K / "mytick" / f"mytransform.{ext}").rename(K / "mytick" / f"mytick.{ext}")
        edit(K / "mytick" / "CMakeLists.txt", "set(name mytransform)", "set(name mytick)")
        edit(K / "mytick" / "mytick.bat", "%~dp0mytransform.exe", "%~dp0mytick.exe")
        (K / "CMakeLists.txt").write_text(re.sub(r"(?m)^     ", "", parent.group(1)) +
                                          "\nadd_subdirectory(mytick)\n")

        cmake = lambda *args: _run(["cmake", *args], self.log)
        # The guide's two commands for Windows on Linux, in the kit's folder.
        commands = re.findall(r"^     (cmake (?:-S \. -B|--build) build-win\b.*)$", guide, re.M)
        assert len(commands) == 2, f"not the guide's two commands for Linux: {commands}"
        self.windows = K / "build-win"
        for command in commands:
            if arch == "x86":
                command = command.replace("mingw-w64-x86_64.cmake", "mingw-w64-i686.cmake")
            _run(shlex.split(command), self.log, cwd=K)
        lib, prefix, self.native = work / "kit-lib", work / "kit-prefix", work / "kit-native"
        cmake("-S", K / "library", "-B", lib, "-DCMAKE_BUILD_TYPE=Release")
        cmake("--build", lib, "-j", JOBS)
        cmake("--install", lib, "--prefix", prefix)
        cmake("-S", K / "example", "-B", self.native, "-DCMAKE_BUILD_TYPE=Release",
              f"-DCMAKE_PREFIX_PATH={prefix}", "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF")
        cmake("--build", self.native, "-j", JOBS)
        self.native_tick = work / "kit-mytick"
        cmake("-S", K / "mytick", "-B", self.native_tick, "-DCMAKE_BUILD_TYPE=Release",
              f"-DCMAKE_PREFIX_PATH={prefix}", "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF")
        cmake("--build", self.native_tick, "-j", JOBS)
        # The 32-bit x86 build's compile commands, configured only, where it is not run.
        self.i686 = None
        if arch != "x86":
            self.i686 = work / "kit-i686"
            cmake("-S", K, "-B", self.i686, "-DCMAKE_SYSTEM_NAME=Windows",
                  "-DCMAKE_CXX_COMPILER=i686-w64-mingw32-g++-win32",
                  "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON")

    def exe(self, name: str) -> Path:
        """The Windows build of an example or of the template."""
        return self.ready_windows(name) / f"{name}.exe"

    def program(self, name: str) -> Path:
        """The Linux build of an example or of the renamed template."""
        return self.ready_native(name) / name

    def ready_windows(self, name: str) -> Path:
        """The ready folder of a Windows build: the program beside its batch file."""
        return self.windows / "ready" / name

    def ready_native(self, name: str) -> Path:
        return (self.native_tick if name == "mytick" else self.native) / "ready" / name


def edit(path: Path, old: str, new: str) -> None:
    """One replacement the guide asks for, in a file whose bytes (CR LF) stay as they are."""
    data = path.read_bytes()
    assert old.encode() in data, f"{path.name} has no {old}"
    path.write_bytes(data.replace(old.encode(), new.encode()))


def _make_kit_builds(first: Future, work: Path, arch: str) -> KitBuilds:
    # From the first build's kit, in a copy of its own: the tests read theirs meanwhile.
    build, _, out = first.result()
    sdk = f"t572-sdk-{read_build_info(build)['T572_VERSION']}"
    unzip(out / f"{sdk}.zip", work / "kit-build-src")
    return KitBuilds(work / "kit-build-src" / sdk, work, arch)


# ---- The session's side ------------------------------------------------------------------

# One build at a time, each taking every core, in the order the tests want them: the first
# zips (the kit's tests come first), the kit's builds, then the clean second build.
_pool = ThreadPoolExecutor(max_workers=1, thread_name_prefix="release-builds")
_first: Future | None = None
_kit: Future | None = None
_second: Future | None = None


def start(work: Path, jwhost: Path, arch: str, kit: bool) -> None:
    """Starts the release's builds and, with kit, the kit's."""
    global _first, _kit, _second
    if _first is None:
        _first = _pool.submit(_zip_build, 1, work, jwhost)
    if kit and _kit is None:
        _kit = _pool.submit(_make_kit_builds, _first, work, arch)
    if _second is None:
        _second = _pool.submit(_zip_build, 2, work, jwhost)


def first_release(work: Path, jwhost: Path) -> Release:
    """The release as the first build made it (both folders that build's): for what needs
    no comparison."""
    start(work, jwhost, "", kit=False)
    first = _first.result()
    return _release(first, first)


def release_builds(work: Path, jwhost: Path) -> Release:
    start(work, jwhost, "", kit=False)
    return _release(_first.result(), _second.result())


def kit_builds(work: Path, jwhost: Path, arch: str) -> KitBuilds:
    start(work, jwhost, arch, kit=True)
    return _kit.result()


def stop() -> None:
    """Ends what still runs: a session that stopped early does not wait for its builds."""
    global _stopping
    for fut in (_second, _kit, _first):
        if fut is not None:
            fut.cancel()
    with _lock:
        _stopping = True
        for proc in _running:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    _pool.shutdown(wait=True)


def unzip(archive: Path, into: Path) -> None:
    into.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(archive) as z:
        z.extractall(into)


def pe_format(objdump: str, exe: Path) -> str:
    out = subprocess.run([objdump, "-f", str(exe)], capture_output=True, text=True, timeout=60).stdout
    return next((l.split("file format ")[1].strip() for l in out.splitlines() if "file format " in l), "")
