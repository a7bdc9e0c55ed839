"""jwhost play with the example transform: the batch file through Wine's cmd starting the
Windows build of recolour.exe, against the native build run in its place with --exec; and
jwhost.exe itself, whose play runs the batch file through cmd. Then tables: folder names
and parameters as a batch file (and a program run by --exec) sees them, and the exit
status of each way a transform fails to do its part."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

from winehelp import ROOT, build_target

BAT = ROOT / "examples" / "transform" / "recolour.bat"
FULL = ROOT / "examples" / "full" / "floor_plan.txt"


def folder_with(root: Path, exe: Path) -> Path:
    """recolour.bat and its program in a folder with a blank and Japanese in its name."""
    shutil.rmtree(root, ignore_errors=True)
    root.mkdir(parents=True)
    shutil.copy(BAT, root / "recolour.bat")
    shutil.copy(exe, root / exe.name)
    return root


def native_after(jwhost: Path, work: Path) -> bytes:
    """The drawing after, with the native build of the example run by --exec."""
    native = jwhost.parent / "jwhost_recolour"
    assert native.is_file(), f"missing {native} (built with the native tests)"
    folder = folder_with(work / "play-native", native)
    out = work / "after-native.txt"
    done = subprocess.run([str(jwhost), "play", "--bat", str(folder / "recolour.bat"), str(FULL),
                           "-o", str(out), "--exec", str(folder / native.name)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return out.read_bytes()


@pytest.mark.seconds(900)
def test_play_through_wines_cmd(wine, build, jwhost, work, checks):
    recolour = build_target(build.folder, "jwhost_recolour")
    folder = folder_with(wine.drive_c / "play テスト" / "外部変形", recolour)
    shutil.move(folder / recolour.name, folder / "recolour.exe")
    out, svg = work / "after-wine.txt", work / "play.svg"
    done = subprocess.run([str(jwhost), "play", "--bat", str(folder / "recolour.bat"), str(FULL),
                           "-o", str(out), "--svg", str(svg)],
                          capture_output=True, text=True, timeout=300, env=wine.env)
    checks.eq("jwhost play ended with 0", done.returncode, 0)
    checks.has("the batch file ran through Wine's cmd", done.stdout, "(Wine's cmd) (exit status 0)")
    checks.has("what the user selects with", done.stdout, "shown while selecting: Select the entities to recolour")
    checks.that(out.is_file() and out.read_bytes() == native_after(jwhost, work),
                "the drawing after is the native build's, byte for byte", done.stderr)
    checks.has("the drawing as SVG", svg.read_text(encoding="utf-8") if svg.is_file() else "", "</svg>")
    checks.done()


@pytest.mark.seconds(900)
def test_jwhost_exe_plays_through_cmd(wine, build, jwhost, work, checks):
    exe = build_target(build.folder, "jwhost")
    recolour = build_target(build.folder, "jwhost_recolour")
    folder = folder_with(wine.drive_c / "play-exe", recolour)
    shutil.move(folder / recolour.name, folder / "recolour.exe")
    shutil.copy(FULL, folder / "floor_plan.txt")
    rc, said = wine.run(exe, "play", "--bat", "C:\\play-exe\\recolour.bat", "C:\\play-exe\\floor_plan.txt",
                        "-o", "C:\\play-exe\\after.txt", secs=300, cwd=folder)
    checks.eq("jwhost.exe play ended with 0", rc, 0)
    checks.has("the batch file ran through cmd /c", said, "ran: cmd /c ")
    after = folder / "after.txt"
    checks.that(after.is_file() and after.read_bytes() == native_after(jwhost, work),
                "the drawing after is the Linux jwhost's, byte for byte", said)
    checks.done()


# ---- Parameters, folders and failures through cmd --------------------------------------------

# A menu item and two options: %1 is the item, %2 the first option, %3 the second after its
# prefix "/P:"; the batch file writes them, its folder and the current one, and answers.
ARGS_BAT = "\r\n".join([
    "@echo off", "REM #jww", "REM #cd", "REM #h4", "REM #hm |one|two|", "REM #:1", "REM #c first/_",
    "REM #c second/_/P:", "REM #e",
    'echo [%1][%2][%3]> "%~dp0args.txt"', 'echo "%~dp0">> "%~dp0args.txt"',
    'echo "%CD%">> "%~dp0args.txt"', 'echo h#ok> "%~dp0JWC_TEMP.TXT"', ""])

# (folder, options, what the batch file's echo [%1][%2][%3] writes, or the refusal's words).
# A parameter reaches %N quoted when it holds a blank or one of , ; = & | < > ( ) ^, else
# bare. Wine's cmd expands the text of a variable again, so a % is refused under Wine (both
# builds); Windows' cmd expands once, which only a Windows machine can show.
ARGS_CASES = [
    ("plain", ["5", "6"], "[1][5][/P:6]"),
    ("a b", ["a b", "c d"], '[1]["a b"]["/P:c d"]'),
    ("a&b", ["a&b", "x|y"], '[1]["a&b"]["/P:x|y"]'),
    ("(x) y", ["(x)", "a^b<c>d"], '[1]["(x)"]["/P:a^b<c>d"]'),
    ("it's", ["it's", "a'b"], "[1][it's][/P:a'b]"),
    ("wow!", ["hi!", "!OS!"], "[1][hi!][/P:!OS!]"),
    ("semi", ["a;b", "c=d,e"], '[1]["a;b"]["/P:c=d,e"]'),
    ("日本語 ソフト", ["日本語", "表示ソフト"], "[1][日本語][/P:表示ソフト]"),
    ("blank", ["", "6"], "[1][/P:6][]"),
    ("100%", ["5", "6"], None),
    ("pct", ["x%OS%y", "6"], None),
    ("quote", ['say "hi"', "6"], None),
]
REFUSED = {"100%": "holds a %", "pct": "holds a %", "quote": "holds a double quote"}


def args_folder(root: Path, name: str) -> Path:
    folder = root / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    (folder / "t.bat").write_bytes(ARGS_BAT.encode("ascii"))
    return folder


def check_args(checks, name: str, rc: int, said: str, folder: Path, want: str | None, dp0: str,
               cd: str):
    if want is None:
        checks.eq(f"{name}: refused with 2", rc, 2)
        checks.has(f"{name}: says why", said, REFUSED[name])
        checks.that(not (folder / "args.txt").exists(), f"{name}: the batch file did not run")
        return
    checks.eq(f"{name}: play ended with 0", rc, 0)
    got = (folder / "args.txt").read_bytes().decode("cp932") if (folder / "args.txt").is_file() else ""
    want_all = f'{want}\r\n"{dp0}\\"\r\n"{cd}"\r\n'
    checks.eq(f"{name}: %1 %2 %3, %~dp0 and the current folder", got, want_all)
    checks.has(f"{name}: the answer was read", said, "message: ok")


@pytest.mark.seconds(900)
def test_parameters_through_wines_cmd(wine, jwhost, work, checks):
    root = wine.drive_c / "play-args"
    for name, options, want in ARGS_CASES:
        folder = args_folder(root, name)
        opts = [w for o in options for w in ("--option", o)]
        done = subprocess.run([str(jwhost), "play", "--bat", str(folder / "t.bat"), str(FULL), "-o",
                               str(work / "after-args.txt"), "--menu", "1", *opts],
                              capture_output=True, text=True, errors="replace", timeout=300,
                              env=wine.env)
        # The batch file by its Z: path; the current folder, in drive_c, as Wine names it.
        dp0 = "Z:" + str(folder).replace("/", "\\")
        check_args(checks, name, done.returncode, done.stdout + done.stderr, folder, want, dp0,
                   "C:\\play-args\\" + name)
    checks.done()


@pytest.mark.seconds(900)
def test_parameters_through_jwhost_exe(wine, build, work, checks):
    exe = build_target(build.folder, "jwhost")
    root = wine.drive_c / "play-args-exe"
    for name, options, want in ARGS_CASES:
        folder = args_folder(root, name)
        shutil.copy(FULL, folder / "full.txt")
        opts = [w for o in options for w in ("--option", o)]
        win = "C:\\play-args-exe\\" + name
        rc, said = wine.run(exe, "play", "--bat", win + "\\t.bat", win + "\\full.txt", "-o",
                            win + "\\after.txt", "--menu", "1", *opts, secs=300, cwd=folder)
        check_args(checks, name, rc, said, folder, want, win, win)
    checks.done()


def exec_args(options: list[str]) -> list[str]:
    """The arguments a program run by --exec gets for menu item 1 and the two options: no
    quotes, a blank option none."""
    first, second = options
    return ["1"] + ([first] if first else []) + ([f"/P:{second}"] if second else [])


@pytest.mark.seconds(900)
def test_exec_arguments_through_jwhost_exe(wine, build, work, checks):
    """jwhost.exe play --exec starts the program with CreateProcessW: every argument arrives
    whole, a % too (no cmd between); a double quote is refused as through cmd."""
    exe = build_target(build.folder, "jwhost")
    writer = build_target(build.folder, "jwhost_argv_writer")
    root = wine.drive_c / "play-exec"
    for name, options, want in ARGS_CASES:
        folder = args_folder(root, name)
        shutil.copy(FULL, folder / "full.txt")
        shutil.copy(writer, folder / writer.name)
        opts = [w for o in options for w in ("--option", o)]
        win = "C:\\play-exec\\" + name
        rc, said = wine.run(exe, "play", "--bat", win + "\\t.bat", win + "\\full.txt", "-o",
                            win + "\\after.txt", "--menu", "1", *opts, "--exec",
                            win + "\\" + writer.name, secs=300, cwd=folder)
        if name == "quote":
            checks.eq(f"{name}: refused with 2", rc, 2)
            checks.has(f"{name}: says why", said, REFUSED[name])
            continue
        checks.eq(f"{name}: play ended with 0", rc, 0)
        got = (folder / "args.txt").read_text("utf-8") if (folder / "args.txt").is_file() else ""
        want_all = "".join(f"[{a}]\n" for a in exec_args(options)) + win + "\n"
        checks.eq(f"{name}: the arguments and the current folder", got, want_all)
        checks.has(f"{name}: the answer was read", said, "message: ok")
    checks.done()


# (what, the batch file's lines after its directives, exit status, words said). The batch
# file's program missing: cmd says so and ends non-zero, and nothing is written.
FAILURE_CASES = [
    ("program missing", ['"%~dp0nothere.exe"'], 8, ["ended with exit status", "JWC_TEMP.TXT is unchanged"]),
    ("exits non-zero", ['echo h#drawn anyway> "%~dp0JWC_TEMP.TXT"', "exit /b 3"], 7,
     ["ended with exit status 3", "message: drawn anyway"]),
    ("writes nothing", ["rem"], 8, ["JWC_TEMP.TXT is unchanged after the run"]),
    ("batch file missing", None, 6, ["cannot read the batch file"]),
]


def failure_folder(root: Path, what: str, lines: list[str] | None) -> Path:
    folder = root / what.replace(" ", "-")
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    if lines is not None:
        bat = ["@echo off", "REM #jww", "REM #cd", "REM #h4", "REM #e", *lines, ""]
        (folder / "t.bat").write_bytes("\r\n".join(bat).encode("ascii"))
    return folder


@pytest.mark.seconds(900)
def test_failures_through_wines_cmd(wine, build, jwhost, work, checks):
    exe = build_target(build.folder, "jwhost")
    for what, lines, status, words in FAILURE_CASES:
        folder = failure_folder(wine.drive_c / "play-fail", what, lines)
        done = subprocess.run([str(jwhost), "play", "--bat", str(folder / "t.bat"), str(FULL), "-o",
                               str(work / "after-fail.txt")],
                              capture_output=True, text=True, errors="replace", timeout=300,
                              env=wine.env)
        checks.eq(f"{what}: jwhost ended with {status}", done.returncode, status)
        for w in words:
            checks.has(f"{what}: jwhost says {w!r}", done.stdout + done.stderr, w)
        shutil.copy(FULL, folder / "full.txt")
        win = "C:\\play-fail\\" + folder.name
        rc, said = wine.run(exe, "play", "--bat", win + "\\t.bat", win + "\\full.txt", "-o",
                            win + "\\after.txt", secs=300, cwd=folder)
        checks.eq(f"{what}: jwhost.exe ended with {status}", rc, status)
        for w in words:
            checks.has(f"{what}: jwhost.exe says {w!r}", said, w)
    # A program for --exec that is not there: the Windows build refuses it before the run.
    folder = failure_folder(wine.drive_c / "play-fail", "exec missing", ["rem"])
    shutil.copy(FULL, folder / "full.txt")
    win = "C:\\play-fail\\" + folder.name
    rc, said = wine.run(exe, "play", "--bat", win + "\\t.bat", win + "\\full.txt", "-o",
                        win + "\\after.txt", "--exec", win + "\\nothere.exe", secs=300, cwd=folder)
    checks.eq("--exec missing: jwhost.exe ended with 6", rc, 6)
    checks.has("--exec missing: jwhost.exe says so", said, "nothere.exe does not exist")
    checks.done()
