"""The release build the release and kit tests share, made once per session: the zips from
the shipped x86 build (build/windows, the windows preset's, as scripts/test.sh built it)
and from a clean build of this commit in another folder, so that both zips are checked for
reproducibility from the one pair of builds."""

from __future__ import annotations

import functools
import os
import subprocess
import zipfile
from dataclasses import dataclass
from pathlib import Path

from winehelp import ROOT, read_build_info

BUILD_SECONDS = 1800


@dataclass
class Release:
    builds: list[Path]      # the x86 build folders: the preset's and a clean one
    outs: list[Path]        # their release folders
    facts: dict[str, str]   # build-info.sh of the first build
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


def _run(cmd: list[str], log: Path, **kw) -> None:
    with log.open("a") as out:
        done = subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT, timeout=BUILD_SECONDS, **kw)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, cmd))} failed:\n" + log.read_text()[-3000:])


@functools.cache
def release_builds(work: Path, jwhost: Path) -> Release:
    """The preset's x86 build and a clean one, each zipped by release.sh into a folder of
    its own."""
    jobs = str(os.cpu_count() or 2)
    builds, outs = [], []
    for n in (1, 2):
        out, log = work / f"release-out{n}", work / f"release{n}.log"
        if n == 1:
            build = ROOT / "build" / "windows"
            _run(["cmake", "--preset", "windows"], log, cwd=ROOT)
        else:
            build = work / "release-build"
            _run(["cmake", "-S", ROOT, "-B", build,
                  f"-DCMAKE_TOOLCHAIN_FILE={ROOT / 'cmake/mingw-w64-i686.cmake'}",
                  "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF"], log)
        _run(["cmake", "--build", build, "-j", jobs, "--target", "t572", "jwhost"], log)
        env = dict(os.environ, T572_WINDOWS_BUILD=str(build), T572_RELEASE_OUT=str(out),
                   T572_JWHOST=str(jwhost))
        _run([str(ROOT / "scripts/release.sh")], log, env=env, cwd=ROOT)
        builds.append(build)
        outs.append(out)
    facts = read_build_info(builds[0])
    return Release(builds, outs, facts, facts["T572_RELEASE_NAME"], f"t572-sdk-{facts['T572_VERSION']}")


def unzip(archive: Path, into: Path) -> None:
    into.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(archive) as z:
        z.extractall(into)


def pe_format(objdump: str, exe: Path) -> str:
    out = subprocess.run([objdump, "-f", str(exe)], capture_output=True, text=True, timeout=60).stdout
    return next((l.split("file format ")[1].strip() for l in out.splitlines() if "file format " in l), "")
