"""The authors' kit, t572-sdk-<version>.zip, as an author gets it (from the first release
build of test_release.py, whose two builds also show the kit's bytes reproducible):

- what it holds: jwhost.exe (x64, only Windows' own DLLs), capture.bat and the examples as
  in the repository, the library as source without tests, the API reference, a guide with
  the directive table of the Linux jwhost and the first example written into it;
- from the unzipped files alone, the examples and the template (copied and renamed as
  the guide walks through it) build both ways the guide shows, without a warning: with
  MinGW-w64 by the guide's two commands and the kit's own toolchain file, through
  add_subdirectory, and natively with g++ against the installed library; each ready folder
  holds the program beside its batch file;
- the renamed template played on a corpus drawing and on a floor plan with the Linux
  jwhost: its Windows build through its batch file under Wine's cmd, its Linux build with
  --exec; the same answer and drawing after, ticks of 2 mm on paper at the group's scale;
- the kit's own jwhost.exe (the x64 build, which runs here on every machine) under Wine
  gives the Linux jwhost's answers and drawings byte for byte, and replays the example
  transform through its batch file as Linux does;
- one arithmetic: the example "turn", which turns the selection and does trigonometry of
  its own, writes the same bytes built for Windows (under Wine) and for Linux on 100
  random drawings. Where this machine runs no 32-bit x86 code, the example's Windows run is
  the x64 build, and for 32-bit x86 only the flags are checked: the kit configured with the i686
  MinGW-w64 compiler gives the example's own source -msse2 -mfpmath=sse. (No emulator
  stands in: qemu-i386 computes the x87's fsin and fcos in doubles, so its answers differ
  from a real x86's.)
"""

from __future__ import annotations

import json
import re
import shutil
import subprocess
import zipfile
from pathlib import Path

import pytest

from conftest import FIRST
from releasehelp import KitBuilds, first_release, kit_builds, pe_format, unzip
from winehelp import ROOT, file_difference

pytestmark = pytest.mark.seconds(300)

DRAWINGS = 100
ANGLE = "37.5"
# What "turn" works on: every common kind, attribute changes between (no block insertions).
ENTITIES = "40"


@pytest.fixture(scope="module")
def kit(work, jwhost) -> tuple[Path, object]:
    release = first_release(work, jwhost)
    unzip(release.kit_zip, work / "kit")
    return work / "kit" / release.sdk, release


@pytest.fixture(scope="module")
def builds(work, jwhost) -> KitBuilds:
    return kit_builds(work, jwhost, FIRST)


def test_kit_entries(kit, checks):
    K, release = kit
    sdk = release.sdk
    entries = zipfile.ZipFile(release.kit_zip).namelist()
    checks.eq("entries in sorted order", entries, sorted(entries))
    for f in ["LICENSE.txt", "README.txt", "THIRD-PARTY.txt", "capture.bat", "jwhost.exe",
              "reference/index.html", "example/CMakeLists.txt", "example/recolour.bat",
              "example/recolour.cpp", "example/turn.bat", "example/turn.cpp",
              "library/CMakeLists.txt", "library/cmake/install.cmake",
              "library/cmake/t572Config.cmake.in", "library/cmake/t572-compiler.cmake",
              "library/util/MyFunc.h", "library/util/platform.h", "library/gaibu/JwwGaibu.h",
              "template/CMakeLists.txt", "template/mytransform.cpp", "template/mytransform.bat",
              "library/cmake/mingw-w64-common.cmake", "library/cmake/mingw-w64-i686.cmake",
              "library/cmake/mingw-w64-x86_64.cmake"]:
        checks.that(f"{sdk}/{f}" in entries, f"{f} in the zip", "missing")
    checks.eq("no tests in the zip",
              [e for e in entries if re.search(r"_test\.cpp$|testaccess|testing_files", e)], [])
    checks.eq("nothing outside the layout",
              [e for e in entries if not re.match(rf"{sdk}/((library|example|template|reference)/|[^/]+$)", e)], [])
    checks.same_file("capture.bat as in the repository", K / "capture.bat",
                     ROOT / "tools/capture/capture.bat")
    for f in ("recolour.cpp", "recolour.bat", "turn.cpp", "turn.bat", "CMakeLists.txt"):
        checks.same_file(f"example/{f} as in the repository", K / "example" / f,
                         ROOT / "examples/transform" / f)
    for f in ("mytransform.cpp", "mytransform.bat", "CMakeLists.txt"):
        checks.same_file(f"template/{f} as in the repository", K / "template" / f,
                         ROOT / "examples/template" / f)
    objdump = release.kit_facts["T572_OBJDUMP"]
    checks.eq("jwhost.exe is the x64 build", pe_format(objdump, K / "jwhost.exe"), "pei-x86-64")
    dump = subprocess.run([objdump, "-p", str(K / "jwhost.exe")], capture_output=True, text=True,
                          timeout=60).stdout
    dlls = {l.split("DLL Name:")[1].strip().lower() for l in dump.splitlines() if "DLL Name:" in l}
    allowed = {l.split("#")[0].split()[0].lower()
               for l in (ROOT / "scripts/windows-imports.allowed").read_text().splitlines()
               if l.split("#")[0].strip()}
    checks.eq("jwhost.exe imports only Windows' own DLLs", dlls - allowed, set())
    checks.done()


def test_guide(kit, jwhost, checks):
    K, _ = kit
    raw = (K / "README.txt").read_bytes()
    checks.that(raw.startswith(b"\xef\xbb\xbf"), "UTF-8 with a byte order mark", repr(raw[:8]))
    checks.eq("CR LF line ends only", raw.count(b"\n"), raw.count(b"\r\n"))
    guide = raw.decode("utf-8-sig").replace("\r\n", "\n")
    checks.eq("no placeholder left", re.findall(r"@[A-Z_]+@", guide), [])
    indent = lambda text: "\n".join(("     " + l).rstrip() for l in text.splitlines())
    done = subprocess.run([str(jwhost), "directives"], capture_output=True, text=True, timeout=60)
    checks.eq("jwhost directives ended with 0", done.returncode, 0)
    # Both tables, each with a row: empty output would be "in" any guide.
    tables = re.findall(r"^\| (?:directive|answer line) \|.*\n\|---\|---\|---\|\n\| `", done.stdout,
                        re.M)
    checks.eq("jwhost directives printed its two tables, each with rows", len(tables), 2)
    checks.that(indent(done.stdout) in guide, "the directive table is jwhost's own",
                "jwhost directives is not in the guide")
    turn = (ROOT / "examples/transform/turn.cpp").read_text()
    checks.that(indent(turn) in guide, "the first transform is example/turn.cpp, whole",
                "turn.cpp is not in the guide as it is")
    for keyword, op in [("hq", "SaveTempFile"), ("hd", "S_EraseSelection"), ("h#", "S_Comment"),
                        ("he", "S_Error"), ("bz", "S_Zusun"), ("hr", "hr"), ("h/", "h/")]:
        checks.that(re.search(rf"^  {re.escape(keyword)}\b.*{re.escape(op)}", guide, re.M) is not None,
                    f"the answer's table names {keyword} with {op}", "no such row")
    index = (K / "reference" / "index.html").read_text(encoding="utf-8")
    checks.has("the reference is the library's", index, "t572 transform library")
    checks.that((K / "reference" / "classJwwGaibu_1_1TJGdata.html").is_file(),
                "the reference documents TJGdata", "no page for TJGdata")
    checks.has("the reference's main page shows the template's code", index,
               "constexpr</span> <span class=\"keywordtype\">double</span> kTickMm = 2.0;")
    checks.done()


def test_examples_build_from_the_kit(kit, builds, checks):
    K, _ = kit
    bats = {"recolour": K / "example/recolour.bat", "turn": K / "example/turn.bat",
            "mytransform": K / "template/mytransform.bat"}
    # The renamed template's batch file: the guide's one change.
    bats["mytick"] = bats["mytransform"].read_bytes().replace(b"%~dp0mytransform.exe",
                                                              b"%~dp0mytick.exe")
    for name, bat in bats.items():
        want = bat if isinstance(bat, bytes) else bat.read_bytes()
        ready = builds.ready_windows(name)
        checks.eq(f"ready/{name}/ of the Windows build ({builds.arch}): the program and its "
                  "batch file", sorted(p.name for p in ready.iterdir()) if ready.is_dir() else [],
                  [f"{name}.bat", f"{name}.exe"])
        checks.that((ready / f"{name}.bat").is_file() and (ready / f"{name}.bat").read_bytes() == want,
                    f"ready/{name}/{name}.bat is the batch file", "not its bytes")
        if name == "mytransform":
            continue  # natively, the guide builds the examples and the renamed copy alone
        ready = builds.ready_native(name)
        checks.eq(f"ready/{name}/ of the Linux build: the program and its batch file",
                  sorted(p.name for p in ready.iterdir()) if ready.is_dir() else [],
                  [name, f"{name}.bat"])
    warnings = [l for l in builds.log.read_text().splitlines() if "warning:" in l]
    checks.eq("no warning, with t572::warnings on the examples and the template", warnings, [])
    checks.done()


# ---- The renamed template played on drawings, under Wine's cmd and with --exec --------------

DRAWINGS_PLAYED = [ROOT.parent / "shared" / "corpus" / "jww" / "non_block.jww",
                   ROOT / "examples" / "full" / "floor_plan.txt"]
TICK_MM = 2.0


def numbers(line: str) -> list[float] | None:
    try:
        return [float(t) for t in line.split()]
    except ValueError:
        return None


@pytest.mark.parametrize("drawing", DRAWINGS_PLAYED, ids=lambda p: p.name)
def test_template_plays_alike_on_linux_and_under_wine(drawing, builds, wine, work, jwhost, checks):
    if not drawing.is_file():
        pytest.skip(f"no drawing {drawing}")
    answers, afters = {}, {}
    for how in ("wine", "exec"):
        ready = builds.ready_windows("mytick") if how == "wine" else builds.ready_native("mytick")
        folder = (wine.drive_c if how == "wine" else work) / f"tick-{how}" / drawing.stem
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(ready, folder)
        answers[how], afters[how] = folder / "JWC_TEMP.TXT", folder.parent / f"{drawing.stem}.txt"
        cmd = [str(jwhost), "play", "--bat", str(folder / "mytick.bat"), str(drawing), "-o",
               str(afters[how])]
        if how == "exec":
            cmd += ["--exec", str(folder / "mytick")]
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=300, env=wine.env)
        checks.eq(f"{how}: jwhost play ended with 0", done.returncode, 0)
        checks.has(f"{how}: how the transform ran", done.stdout,
                   "(Wine's cmd) (exit status 0)" if how == "wine" else "(exit status 0)")
    diff = file_difference(answers["wine"], answers["exec"])
    checks.that(diff is None, f"the Windows build's answer ({builds.arch}, Wine's cmd) is the "
                "Linux build's (--exec)", diff or "")
    diff = file_difference(afters["wine"], afters["exec"])
    checks.that(diff is None, "the drawing after is the same", diff or "")
    if not (answers["exec"].is_file() and afters["exec"].is_file()):
        checks.done()
    # Every tick is 2 mm on paper: 2 times the current layer group's scale ("hs", first "lg").
    full = afters["exec"].read_bytes().decode("cp932", errors="replace").splitlines()
    scales = next((l.split()[1:] for l in full if l.startswith("hs ")), [])
    group = next((int(l[2], 16) for l in full if re.match(r"lg[0-9a-fA-F]\b", l)), 0)
    scale = float(scales[group]) if len(scales) == 16 else 1.0
    answer = answers["exec"].read_bytes().decode("cp932", errors="replace").splitlines()
    ticks = [n for n in map(numbers, answer) if n is not None and len(n) == 4]
    lengths = {round(((n[2] - n[0]) ** 2 + (n[3] - n[1]) ** 2) ** 0.5 / scale, 9) for n in ticks}
    checks.that(len(ticks) > 0, f"{len(ticks)} ticks drawn", "none")
    checks.eq(f"every tick {TICK_MM} mm on paper at 1:{scale:g}", lengths, {TICK_MM})
    checks.has("the message counts them", "\n".join(answer), f"h#mytransform: {len(ticks)} ticks")
    checks.done()


# ---- jwhost.exe and the example replay under Wine, against Linux ----------------------------

class Sides:
    """The same jwhost commands in a Linux folder and in a Wine folder laid out alike."""

    def __init__(self, wine, jwhost: Path, lin: Path, win: Path, jwhost_exe: Path):
        self.wine, self.jwhost, self.lin, self.win, self.exe = wine, jwhost, lin, win, jwhost_exe

    def step(self, checks, what: str, *args: str) -> tuple[str, str]:
        done = subprocess.run([str(self.jwhost), *args], cwd=self.lin, capture_output=True,
                              text=True, timeout=120)
        rc, out = self.wine.run(self.exe, *[a.replace("/", "\\") for a in args], secs=120,
                                cwd=self.win)
        checks.eq(f"{what}: the same exit status", rc, done.returncode)
        return out, done.stdout

    def same(self, checks, what: str, rel: str) -> None:
        checks.that((self.lin / rel).is_file(), f"{what}: Linux wrote {rel}", "no file")
        diff = file_difference(self.win / rel, self.lin / rel)
        checks.that(diff is None, f"{what}: {rel} the same bytes", diff or "")


def lay_out(folder: Path, K: Path, recolour: Path) -> None:
    (folder / "ex").mkdir(parents=True, exist_ok=True)
    shutil.copy(ROOT / "examples/three_circles.txt", folder / "full.txt")
    shutil.copy(ROOT / "app/win32/t572.bat", folder / "t572.bat")
    shutil.copy(K / "capture.bat", folder / "capture.bat")
    shutil.copy(K / "example/recolour.bat", folder / "ex/recolour.bat")
    shutil.copy(recolour, folder / "ex" / recolour.name)


def test_jwhost_exe_answers_as_linux(kit, builds, wine, work, jwhost, checks):
    K, _ = kit
    lin, win = work / "kit-linux", wine.drive_c / "kit"
    for f in (lin, win):
        shutil.rmtree(f, ignore_errors=True)
    lay_out(lin, K, builds.program("recolour"))
    lay_out(win, K, builds.exe("recolour"))
    shutil.copy(K / "jwhost.exe", win / "jwhost.exe")
    s = Sides(wine, jwhost, lin, win, win / "jwhost.exe")

    for bat in ("t572.bat", "capture.bat", "ex/recolour.bat"):
        got, want = s.step(checks, f"check {bat}", "check", bat)
        checks.eq(f"check {bat}: the same verdicts", got.replace("\\", "/"), want.replace("\\", "/"))
    s.step(checks, "render", "render", "full.txt", "-o", "full.svg")
    s.same(checks, "render", "full.svg")
    s.step(checks, "run", "run", "r", "--input", "full.txt", "--two", "--dst", "2.5", "--wid", "35")
    s.same(checks, "run", "r/JWC_TEMP.TXT")
    s.step(checks, "render of the answer", "render", "full.txt", "r/JWC_TEMP.TXT", "-o", "run.svg")
    s.same(checks, "render of the answer", "run.svg")
    s.step(checks, "render through t572.bat", "render", "full.txt", "r/JWC_TEMP.TXT", "--bat",
           "t572.bat", "-o", "run-bat.svg")
    s.same(checks, "render through t572.bat", "run-bat.svg")
    # A folder name the ANSI code page cannot hold (한, ü) and one whose Shift-JIS second
    # byte is 0x5C (ソ), on the command line.
    s.step(checks, "run into a Unicode folder", "run", "ソフト 한ü", "--input", "full.txt",
           "--two", "--dst", "2.5", "--wid", "35")
    s.same(checks, "run into a Unicode folder", "ソフト 한ü/JWC_TEMP.TXT")

    # The example replayed as the host runs it: host-write, its batch file, host-read, render.
    s.step(checks, "host-write", "host-write", "--bat", "ex/recolour.bat", "full.txt", "-o",
           "ex/JWC_TEMP.TXT")
    s.same(checks, "host-write", "ex/JWC_TEMP.TXT")
    native = subprocess.run([str(lin / "ex/recolour")], cwd=lin / "ex", timeout=60)
    checks.eq("native recolour ended with 0", native.returncode, 0)
    rc, out = wine.run("cmd", "/c", "recolour.bat", secs=60, cwd=win / "ex")
    checks.eq("recolour.bat under Wine ended with 0", rc, 0)
    s.same(checks, f"recolour: {builds.arch} through add_subdirectory as Linux against the "
           "installed library", "ex/JWC_TEMP.TXT")
    s.step(checks, "host-read", "host-read", "--bat", "ex/recolour.bat", "full.txt",
           "ex/JWC_TEMP.TXT", "-o", "applied.txt")
    s.same(checks, "host-read", "applied.txt")
    s.step(checks, "render of recolour's answer", "render", "full.txt", "ex/JWC_TEMP.TXT", "--bat",
           "ex/recolour.bat", "-o", "recolour.svg")
    s.same(checks, "render of recolour's answer", "recolour.svg")
    checks.done()


# ---- One arithmetic ------------------------------------------------------------------------


def test_turn_gives_the_same_bytes_on_every_build(builds, wine, work, gen_exchange, checks):
    lin, win = work / "turn-linux", wine.drive_c / "turn"
    for f in (lin, win):
        shutil.rmtree(f, ignore_errors=True)
        f.mkdir(parents=True)
    names = [f"d{k:03d}" for k in range(1, DRAWINGS + 1)]
    for k, name in enumerate(names, 1):
        (lin / name).mkdir()
        done = subprocess.run([str(gen_exchange), "--kind", "mixed", "--seed", str(k), ENTITIES,
                               str(lin / name / "JWC_TEMP.TXT")], capture_output=True, timeout=60)
        assert done.returncode == 0, done.stderr
        shutil.copytree(lin / name, win / name)
    inputs = {n: (lin / n / "JWC_TEMP.TXT").read_bytes() for n in names}

    # Linux: one run per drawing.
    for name in names:
        subprocess.run([str(builds.program("turn")), ANGLE, str(lin / name)], check=True,
                       timeout=60)
    # Windows: one cmd session for all of them, turn.exe given each folder. (Not "||":
    # Wine's cmd takes the program's status 0 there for a failure.)
    shutil.copy(builds.exe("turn"), win / "turn.exe")
    (win / "all.bat").write_bytes(b"@echo off\r\n" + b"".join(
        f"turn.exe {ANGLE} C:\\turn\\{n}\r\nif errorlevel 1 exit /b 1\r\n".encode() for n in names))
    rc, out = wine.run("cmd", "/c", "all.bat", secs=240, cwd=win)
    checks.eq(f"turn.exe ({builds.arch}) ran on every drawing", rc, 0)

    answers = {n: (lin / n / "JWC_TEMP.TXT").read_bytes() for n in names}
    turned = sum(1 for n in names if answers[n] != inputs[n] and b"h#turn: 37.5 degrees" in answers[n])
    checks.eq("turn answered every drawing (Linux)", turned, DRAWINGS)
    differing = [n for n in names if (win / n / "JWC_TEMP.TXT").read_bytes() != answers[n]]
    print(f"    Windows {builds.arch} under Wine: {len(differing)} of {DRAWINGS} answers differ "
          f"from Linux x64")
    checks.eq(f"Windows {builds.arch}: answers differing from Linux x64", differing, [])
    if builds.i686 is not None:
        print("NOTE this machine runs no 32-bit x86 code: for the x86 build only its flags are "
              "checked")
        commands = json.loads((builds.i686 / "compile_commands.json").read_text())
        turn = [c["command"] for c in commands if c["file"].endswith("turn.cpp")]
        checks.that(len(turn) == 1 and "-msse2 -mfpmath=sse" in turn[0],
                    "the x86 build gives the example's own code -msse2 -mfpmath=sse", str(turn))
    checks.done()


def test_turn_takes_a_unicode_folder(builds, wine, work, checks):
    """turn.exe's folder argument through wmain: a name outside the ANSI code page."""
    name = "ソフト 한ü"
    lin, win = work / "turn-u" / name, wine.drive_c / "turn-u" / name
    for f in (lin, win):
        shutil.rmtree(f.parent, ignore_errors=True)
        f.mkdir(parents=True)
        shutil.copy(ROOT / "examples/three_circles.txt", f / "JWC_TEMP.TXT")
    shutil.copy(builds.exe("turn"), win.parent / "turn.exe")
    subprocess.run([str(builds.program("turn")), "90", str(lin)], check=True, timeout=60)
    rc, out = wine.run(win.parent / "turn.exe", "90", f"C:\\turn-u\\{name}", secs=60)
    checks.eq("turn.exe ended with 0", rc, 0)
    checks.has("the answer was written into the folder named", (win / "JWC_TEMP.TXT").read_text(
        encoding="cp932", errors="replace"), "h#turn: 90 degrees")
    checks.same_file("the same answer as Linux", win / "JWC_TEMP.TXT", lin / "JWC_TEMP.TXT")
    checks.done()
