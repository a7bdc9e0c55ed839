"""End to end: t572.exe under Wine as the host starts it (JWC_TEMP.TXT and t572.dat beside
it, no arguments), its dialog worked by t572drive.exe from the same Wine session; written
answers compared byte for byte with jwhost's headless run of the same dialog logic. Every
scenario runs on every build handed over; the last test compares what the builds wrote.
"""

from __future__ import annotations

import filecmp
import math
import re
import shutil
from pathlib import Path

import pytest

from winehelp import ENDS, ROOT, SCREEN, dat_bytes, expected_answer, run_jwhost, screenshot

pytestmark = pytest.mark.all_builds

THREE = ROOT / "examples" / "three_circles.txt"        # Shift-JIS, three circles
PAPER = ROOT / "examples" / "paper_units_points.txt"   # UTF-8 with a byte-order mark, "bz"
BAT = ROOT / "app" / "win32" / "t572.bat"
LAYOUT = ROOT / "app" / "win32" / "test" / "dialog-layout.expected"
# Two circles of radius 5 at (0, 0) and (20, 0); one line between them runs (5, 0)-(15, 0).
TWO_CIRCLES = b"hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nci 0 0 5\r\nci 20 0 5\r\n"
# Two circles and an arc among a line and a point: the status line counts three.
MIXED = b"lg0\r\nly0\r\nci 0 0 5\r\n0 0 10 10\r\nci 20 0 5\r\npt 1 2\r\nci 40 0 10 0 90 0.5 30\r\n"
ORIGIN_DAT = dat_bytes(10, 20, 0, 0, 0, 0, 10)


class Host:
    """Folders laid out as the host lays them out, for one build in this scenario."""

    def __init__(self, wine, build, work: Path, scenario: str):
        self.wine = wine
        self.build = build
        self.root = work / "e2e" / build.arch / scenario
        self.expect_root = work / "e2e-expect" / build.arch / scenario
        self.proc = None
        self.dir: Path = self.root

    def folder(self, name: str, exchange: Path | bytes | None = None,
               dat: bytes | None = None) -> Path:
        """A fresh folder with t572.exe, the exchange file and the settings file; what it
        held is kept beside it (NAME.before) to tell what the program changed."""
        self.dir = self.root / name
        self.dir.mkdir(parents=True)
        shutil.copy(self.build.exe, self.dir / "t572.exe")
        if exchange is not None:
            data = exchange if isinstance(exchange, bytes) else exchange.read_bytes()
            (self.dir / "JWC_TEMP.TXT").write_bytes(data)
        if dat is not None:
            (self.dir / "t572.dat").write_bytes(dat)
        shutil.copytree(self.dir, self.before)
        return self.dir

    @property
    def before(self) -> Path:
        return self.root / (self.dir.name + ".before")

    def start(self, cwd: Path | None = None):
        """t572.exe without arguments, as the host starts it."""
        self.proc = self.wine.start_program(self.dir / "t572.exe", cwd=cwd or self.dir)

    def wait(self, secs: float) -> int:
        rc = self.wine.wait(self.proc, secs)
        self.proc = None
        return rc

    def answer(self) -> Path:
        return self.dir / "JWC_TEMP.TXT"

    def expected(self, jwhost, exchange: Path | bytes, *options: str) -> Path:
        folder = self.expect_root / self.dir.name
        if isinstance(exchange, bytes):
            folder.mkdir(parents=True, exist_ok=True)
            (folder / "input.txt").write_bytes(exchange)
            exchange = folder / "input.txt"
        return expected_answer(jwhost, folder, exchange, *options)

    def unchanged(self, checks) -> None:
        """Both files as the host left them, byte for byte."""
        checks.same_file("exchange file untouched", self.answer(), self.before / "JWC_TEMP.TXT")
        if (self.before / "t572.dat").exists():
            checks.same_file("settings file untouched", self.dir / "t572.dat",
                             self.before / "t572.dat")
        else:
            checks.no_file("no settings file written", self.dir / "t572.dat")


@pytest.fixture
def host(request, wine, build, work):
    return Host(wine, build, work, request.node.originalname[len("test_"):])


def text_of(path: Path) -> str:
    return path.read_bytes().decode("latin-1").replace("\r", "")


def test_layout(host, drive, checks):
    """Layout, lists, colours, resources."""
    host.folder("layout", THREE)
    host.start()
    assert drive("wait-dialog 120 dump"), "dialog did not appear"
    actual = [re.sub(r"^(form .*) left=[-0-9]+ top=[-0-9]+", r"\1", l)
              for l in drive.lines() if l.startswith(("form ", "control "))]
    checks.eq("form and nineteen controls as laid out (app/win32/test/dialog-layout.expected)",
              "\n".join(actual), LAYOUT.read_text().rstrip("\n"))
    drive("items ComboBox1")
    checks.eq("line-colour list has 266 items", sum(l.startswith("item ") for l in drive.lines()), 266)
    for line in ['item 0 "現在線色"', 'item 9 "線色9"', 'item 10 "SXF-1"', 'item 265 "SXF-256"']:
        checks.line(f"colour {line}", drive.out, line)
    drive("items ComboBox2")
    checks.eq("line-type list has 51 items", sum(l.startswith("item ") for l in drive.lines()), 51)
    for line in ['item 10 "ランダム線1"', 'item 15 "倍長線種1"', 'item 18 "倍長線種4"', 'item 50 "SXF-32"']:
        checks.line(f"type {line}", drive.out, line)
    drive("tabs focus pixel Panel1 20 4 pixel Panel2 300 20 pixel Memo1 150 100")
    checks.line("Tab order", drive.out, "tabs RadioButton1 Edit2 ComboBox1 ComboBox2 Edit1 Button1 Button2")
    checks.line("first control has the focus", drive.out, "focus RadioButton1")
    checks.line("form background", drive.out, "pixel Panel1 20 4 = 192,220,192")
    checks.line("button panel background", drive.out, "pixel Panel2 300 20 = 192,220,192")
    checks.line("note background", drive.out, "pixel Memo1 150 100 = 187,235,244")
    drive("resources", "Z:" + str(host.dir / "t572.exe").replace("/", "\\"))
    checks.line("icon in five sizes", drive.out, "icon 16,24,32,48,256")
    checks.has("manifest declares per-monitor DPI awareness", drive.out,
               '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2,System</dpiAwareness>')
    checks.has("manifest's fallback for older Windows", drive.out,
               '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>')
    checks.line("version information", drive.out, 'version FileDescription="t572－円を結ぶ線の作図"')
    drive("key ESC wait-gone 60")
    checks.eq("program ended", host.wait(ENDS), 0)
    host.unchanged(checks)
    checks.done()


def test_defaults_enter(host, drive, checks, jwhost):
    """Confirm with the defaults (Enter)."""
    host.folder("defaults", THREE)
    host.start()
    assert drive("wait-dialog 120 dump pos"), "dialog did not appear"
    checks.line("opens at (50, 50) without a settings file", drive.out, "pos 50 50")
    checks.has("status counts three circles", drive.field("LabelM"), 'text="円円弧：3"')
    checks.has("current colour selected", drive.field("ComboBox1"), 'sel=0 seltext="現在線色"')
    checks.has("current line type selected", drive.field("ComboBox2"), 'sel=0 seltext="現在線種"')
    checks.has("width 0", drive.field("Edit1"), 'text="0"')
    checks.has("one line", drive.field("RadioButton1"), "checked=1")
    checks.has("spacing 10", drive.field("Edit2"), 'text="10"')
    checks.that(drive("key ENTER wait-gone 60"), "Enter confirms", drive.out)
    checks.eq("program ended with 0", host.wait(ENDS), 0)
    checks.same_file("answer as the dialog logic writes it", host.answer(),
                     host.expected(jwhost, THREE))
    checks.has("answer: Shift-JIS file carries the attributes", text_of(host.answer()), "lg0")
    checks.eq("settings file saved", (host.dir / "t572.dat").read_bytes(),
              dat_bytes(50, 50, 0, 0, 0, 0, 10))
    checks.eq("no other file left beside the program",
              sorted(p.name for p in host.dir.iterdir()), ["JWC_TEMP.TXT", "t572.dat", "t572.exe"])
    checks.done()


def test_two_lines(host, drive, checks, jwhost):
    """Confirm two lines with a spacing, colour, type and width."""
    host.folder("twolines", THREE, ORIGIN_DAT)
    host.start()
    assert drive("wait-dialog 120"), "dialog did not appear"
    drive("select ComboBox1 3 select ComboBox2 12 settext Edit1 35 click RadioButton2",
          "settext Edit2 2.5 dump")
    checks.has("two lines chosen", drive.field("RadioButton2"), "checked=1")
    checks.has("radio buttons exclude each other", drive.field("RadioButton1"), "checked=0")
    checks.that(drive("click Button1 wait-gone 60"), "OK closes", drive.out)
    checks.eq("program ended with 0", host.wait(ENDS), 0)
    checks.same_file("answer as the dialog logic writes it", host.answer(),
                     host.expected(jwhost, THREE, "--col", "3", "--ltp", "12", "--wid", "35",
                                   "--two", "--dst", "2.5"))
    text = text_of(host.answer())
    number = r"-?[0-9.e-]+"
    lines = [l for l in text.splitlines() if re.fullmatch(" ".join([number] * 4), l)]
    checks.eq("two lines for each of the two pairs", len(lines), 4)
    checks.has("chosen colour sent", text, "lc3")
    checks.eq("settings file holds the confirmed values", (host.dir / "t572.dat").read_bytes(),
              dat_bytes(10, 20, 3, 12, 35, 1, 2.5))
    checks.done()


# The ways to leave the dialog without drawing: what is done first, then how it is closed.
CANCELS = [
    ("escape", ORIGIN_DAT, "select ComboBox1 5 settext Edit1 99", "key ESC"),
    ("close-button", None, "settext Edit1 77", "click-close-button"),
    ("cancel-button", ORIGIN_DAT, "", "click Button2"),
    ("system-menu", ORIGIN_DAT, "", "syscommand-close"),
    ("alt-f4", ORIGIN_DAT, "", "key ALT+F4"),
    ("alt-n", ORIGIN_DAT, "", "key ALT+N"),
]


@pytest.mark.parametrize("name,dat,first,how", CANCELS, ids=[c[0] for c in CANCELS])
def test_cancel(host, drive, checks, name, dat, first, how):
    """Escape, the title bar's close button, Cancel, the system menu, Alt+F4, Alt+N."""
    host.folder(name, THREE, dat)
    host.start()
    assert drive("wait-dialog 120", first, how, "wait-gone 60"), f"{how} did not close the dialog"
    checks.eq(f"{how}: program ended with 0", host.wait(ENDS), 0)
    host.unchanged(checks)
    checks.done()


def test_refusal_then_ok(host, drive, checks, jwhost):
    """Zero spacing refused, then 2 accepted."""
    host.folder("refusal", TWO_CIRCLES)
    host.start()
    assert drive("wait-dialog 120 click RadioButton2 settext Edit2 0 click Button1 msgbox 60"), \
        "no message box for spacing 0"
    checks.has("message text", drive.out, 'text="間隔値を入力して下さい"')
    checks.has("OK button only", drive.out, "buttons=1 ")
    checks.has("modal on the dialog", drive.out, "owner=dialog dialog-enabled=0")
    screenshot(host.wine, "t572-dialog-message.png")  # for looking at; the last build's stays
    host.unchanged(checks)
    # Typing goes where the focus is: "5" replaces the selected "0" of the spacing.
    checks.that(drive("msgbox-ok key 5 wait-text Edit2 5 60"),
                "focus back in the spacing, its text selected (typing 5 replaces it)", drive.out)
    checks.that(drive("key TAB wait-focus RadioButton2 60"), "Tab goes on from the spacing", drive.out)
    drive("pos")
    checks.line("dialog still open", drive.out, "pos 50 50")
    checks.that(drive("settext Edit2 2 click Button1 wait-gone 60"), "corrected spacing accepted",
                drive.out)
    checks.eq("program ended with 0", host.wait(ENDS), 0)
    checks.same_file("answer as the dialog logic writes it", host.answer(),
                     host.expected(jwhost, TWO_CIRCLES, "--two", "--dst", "2"))
    # Spacing 2 at scale 1: lines at y = +1, then -1, each cut where it meets the radius-5
    # circles, at x = sqrt(24) and 20 - sqrt(24).
    lines = [list(map(float, l.split())) for l in text_of(host.answer()).splitlines()
             if len(l.split()) == 4 and re.match(r"-?[0-9]", l)]
    s = math.sqrt(24)
    want = [[s, 1, 20 - s, 1], [s, -1, 20 - s, -1]]
    checks.that(len(lines) == 2 and all(math.isclose(g, w, abs_tol=1e-9)
                                        for got, wl in zip(lines, want) for g, w in zip(got, wl)),
                "two cut lines, left then right of the centre line", f"{lines}")
    checks.done()


def test_refusal_then_close(host, drive, checks):
    """Refusal, then closing writes nothing."""
    host.folder("refusalclose", TWO_CIRCLES)
    host.start()
    assert drive("wait-dialog 120 click RadioButton2 settext Edit2 -1 click Button1 msgbox 60",
                 "msgbox-ok"), "no message box for spacing -1"
    assert drive("click-close-button wait-gone 60"), "close button did not close"
    checks.eq("program ended with 0", host.wait(ENDS), 0)
    host.unchanged(checks)
    checks.done()


def test_no_exchange_file(host, drive, checks):
    """No exchange file."""
    host.folder("noexchange")
    host.start()
    assert drive("wait-dialog 120 dump"), "dialog did not appear"
    checks.has("status counts nothing", drive.field("LabelM"), 'text="円円弧：0"')
    drive("click Button1 wait-gone 60")
    checks.eq("program ended with 0", host.wait(ENDS), 0)
    # The model's current colour and line type default to 1; no width line, no width.
    checks.eq("attribute commands only", host.answer().read_bytes() if host.answer().exists() else None,
              b"lg0\r\nly0\r\nlc1\r\nlt1\r\n")
    checks.done()


def test_status_count(host, drive, checks):
    """The status line counts circles and arcs."""
    host.folder("mixed", MIXED)
    host.start()
    assert drive("wait-dialog 120 dump"), "dialog did not appear"
    checks.has("two circles and one arc", drive.field("LabelM"), 'text="円円弧：3"')
    checks.has("status centred", drive.field("LabelM"), "align=center")
    drive("key ESC wait-gone 60")
    checks.eq("program ended with 0", host.wait(ENDS), 0)
    host.unchanged(checks)
    checks.done()


def test_position_remembered(host, drive, checks):
    """The position is remembered across starts, a cancelled move is not."""
    host.folder("position", TWO_CIRCLES)
    host.start()
    assert drive("wait-dialog 120 move 300 200 pos click Button1 wait-gone 60"), "first start"
    checks.eq("first start confirmed", host.wait(ENDS), 0)
    values = (host.dir / "t572.dat").read_bytes().removeprefix(b"\xef\xbb\xbf").split(b"\r\n")
    checks.eq("position saved", values[:2], [b"300", b"200"])
    shutil.copy(host.before / "JWC_TEMP.TXT", host.answer())
    host.start()
    assert drive("wait-dialog 120 pos"), "second start"
    checks.line("second start opens where the first was confirmed", drive.out, "pos 300 200")
    checks.that(drive("move 120 80 key ESC wait-gone 60"), "second start moved and cancelled",
                drive.out)
    checks.eq("second start ended with 0", host.wait(ENDS), 0)
    host.start()
    assert drive("wait-dialog 120 pos"), "third start"
    checks.line("a cancelled move is not remembered", drive.out, "pos 300 200")
    checks.that(drive("key ESC wait-gone 60"), "third start cancelled", drive.out)
    checks.eq("third start ended with 0", host.wait(ENDS), 0)
    checks.done()


def test_offscreen_position(host, drive, checks):
    """A stored position off every screen opens on the screen; partly off is kept."""
    host.folder("offscreen", THREE, dat_bytes(5000, -3000, 0, 0, 0, 0, 10))
    host.start()
    assert drive("wait-dialog 120 pos"), "dialog did not appear"
    x, y = drive.pos() or (None, None)
    checks.that(x is not None and 0 <= x < SCREEN[0] - 400 and 0 <= y < SCREEN[1] - 200,
                "a position off every screen opens on the screen", f"dialog at ({x}, {y})")
    checks.that(drive("key ESC wait-gone 60"), "off every screen: cancelled", drive.out)
    checks.eq("off every screen: ended with 0", host.wait(ENDS), 0)
    host.unchanged(checks)
    host.folder("partly", THREE, dat_bytes(-100, 20, 0, 0, 0, 0, 10))
    host.start()
    assert drive("wait-dialog 120 pos"), "dialog did not appear"
    checks.line("a position partly off the screen is kept", drive.out, "pos -100 20")
    checks.that(drive("key ESC wait-gone 60"), "partly off: cancelled", drive.out)
    checks.eq("partly off: ended with 0", host.wait(ENDS), 0)
    checks.done()


def test_utf8_paper_units(host, drive, checks, jwhost, work):
    """A UTF-8 file in paper units, started from another current folder."""
    host.folder("paper", PAPER)
    host.start(cwd=work)  # the current folder does not matter: files sit beside the program
    assert drive("wait-dialog 120 click RadioButton2 settext Edit2 3 click Button1 wait-gone 60"), "dialog"
    checks.eq("program ended with 0", host.wait(ENDS), 0)
    checks.same_file("answer as the dialog logic writes it", host.answer(),
                     host.expected(jwhost, PAPER, "--two", "--dst", "3"))
    checks.eq('UTF-8 answer with byte-order mark, "bz" first', host.answer().read_bytes()[:5],
              b"\xef\xbb\xbfbz")
    checks.done()


def test_keyboard(host, drive, checks, jwhost):
    """Keyboard: the access key, Enter in the note."""
    host.folder("keyboard", THREE)
    host.start()
    # From the colour list, outside the group, Alt+S goes into it.
    assert drive("wait-dialog 120 key TAB key TAB wait-focus ComboBox1 60"), f"Tab: {drive.out}"
    checks.that(drive("key ALT+S wait-focus RadioButton1 60"),
                "Alt+S goes into the drawing type group", drive.out)
    # The note takes the focus when clicked, but Enter there still presses OK.
    checks.that(drive("mouse-click Memo1 wait-focus Memo1 60"), "the note holds the focus", drive.out)
    checks.that(drive("key ENTER wait-gone 60"), "Enter in the note confirms", drive.out)
    checks.eq("program ended with 0", host.wait(ENDS), 0)
    checks.same_file("answer as the dialog logic writes it", host.answer(),
                     host.expected(jwhost, THREE))
    checks.done()


# ---- Through t572.bat and Wine's command interpreter ----------------------------------------

# Shift-JIS with Japanese layer names and a drawing path whose ソ ends in the byte 0x5C, the
# byte of a backslash.
JAPANESE = "\r\n".join([
    r"file=C:\jww\ソフト\配管.jww", "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "lgn配管", "lg0 2",
    "lynソフト", "ly2 2", "lc2", "lt1", "lw25", "ci 0 0 5", "ci 20 0 5", "ci 20 30 5", ""]).encode("cp932")

# Folders for the batch file: blanks and Japanese; and names whose characters end in the
# byte 0x5C in Shift-JIS (ソ 83 5C, 表 95 5C, 能 94 5C), where a program that takes bytes
# for characters cuts the path. The last one ends its folder's name, just before a "\".
FOLDERS = {
    "blanks": "Jw_cad 外部変形/t572 テスト",
    "0x5c": "ソフト/表示/性能表",
}


def bat_round(host, drive, checks, folder: Path, cwd: Path, where: str) -> bool:
    """One start of t572.bat through Wine's cmd from the current folder cwd, typing the
    width 35 and pressing OK."""
    win = "C:\\" + str(folder.relative_to(host.wine.drive_c)).replace("/", "\\") + "\\t572.bat"
    host.proc = host.wine.start_program("cmd", "/c", win, cwd=cwd)
    if not drive("wait-dialog 120 settext Edit1 35 click Button1 wait-gone 60"):
        checks.that(False, f"{where}: t572.bat started the dialog", drive.out)
        host.wine.end_programs()
        return False
    return checks.eq(f"{where}: batch file ended", host.wait(ENDS), 0)


@pytest.mark.parametrize("kind", list(FOLDERS))
def test_batch_file(host, drive, checks, jwhost, work, kind):
    """Through t572.bat as the host runs it: Wine's command interpreter, in a Japanese
    folder, started from the batch file's folder (#cd) and from another current folder."""
    folder = host.wine.drive_c / host.build.arch / FOLDERS[kind]
    host.root = host.root / kind
    folder.mkdir(parents=True)
    work_input = host.root / "japanese.txt"
    host.root.mkdir(parents=True, exist_ok=True)
    work_input.write_bytes(JAPANESE)
    expected = expected_answer(jwhost, host.expect_root / kind, work_input, "--wid", "35")
    for cwd, where in ((folder, "from the batch file's folder"), (work, "from another current folder")):
        shutil.copy(host.build.exe, folder / "t572.exe")
        shutil.copy(BAT, folder / "t572.bat")
        (folder / "JWC_TEMP.TXT").write_bytes(JAPANESE)
        (folder / "t572.dat").unlink(missing_ok=True)
        if not bat_round(host, drive, checks, folder, cwd, where):
            continue
        answer = folder / "JWC_TEMP.TXT"
        checks.same_file(f"{where}: answer through t572.bat", answer, expected)
        checks.line(f"{where}: on the current layer", text_of(answer), "ly2")
        checks.line(f"{where}: with the width typed", text_of(answer), "lw35")
        checks.that((folder / "t572.dat").is_file(), f"{where}: settings file beside the program")
        # Kept for comparing the builds.
        kept = host.root / ("here" if cwd == folder else "elsewhere")
        kept.mkdir(parents=True, exist_ok=True)
        shutil.copy(answer, kept / "JWC_TEMP.TXT")
        shutil.copy(folder / "t572.dat", kept / "t572.dat")
    if kind == "blanks":
        as_the_host(host, drive, checks, jwhost, folder, work_input)
    checks.done()


def as_the_host(host, drive, checks, jwhost, folder: Path, work_input: Path) -> None:
    """As the host does it: JWC_TEMP.TXT holds only what the batch file's directives ask
    for of the drawing, and only what they allow of the answer is drawn."""
    where = "as the host writes it"
    expect = host.expect_root / "host"
    done = run_jwhost(jwhost, expect, "run", expect, "--bat", BAT, "--input", work_input, "--wid", "35")
    checks.eq(f"{where}: jwhost run --bat", done.returncode, 0)
    (folder / "t572.dat").unlink(missing_ok=True)
    answer = folder / "JWC_TEMP.TXT"
    done = run_jwhost(jwhost, folder, "host-write", "--bat", BAT, work_input, "-o", answer)
    checks.eq(f"{where}: jwhost host-write", done.returncode, 0)
    if not bat_round(host, drive, checks, folder, folder, where):
        return
    checks.same_file(f"{where}: answer as jwhost's", answer, expect / "JWC_TEMP.TXT")
    applied = host.root / "applied.txt"
    done = run_jwhost(jwhost, host.root, "host-read", "--bat", BAT, work_input, answer, "-o", applied)
    checks.eq(f"{where}: the host takes all of the answer", done.returncode, 0)
    checks.line(f"{where}: the width typed is drawn", text_of(applied), "lw35")
    # The same answer through a batch file without #zw: the width is lost, and said so.
    no_zw = host.root / "no-zw.bat"
    no_zw.write_bytes(b"".join(l for l in BAT.read_bytes().splitlines(keepends=True) if b"#zw" not in l))
    done = run_jwhost(jwhost, host.root, "host-read", "--bat", no_zw, work_input, answer, "-o", applied)
    checks.eq("without #zw: the host loses part of the answer", done.returncode, 4)
    checks.that(not any(l.startswith("lw35") for l in text_of(applied).splitlines()),
                "without #zw: the width is not drawn")
    kept = host.root / "host"
    kept.mkdir(parents=True, exist_ok=True)
    shutil.copy(answer, kept / "JWC_TEMP.TXT")


# ---- The builds compared ----------------------------------------------------------------------


def written(root: Path) -> list[str]:
    return sorted(str(p.relative_to(root)) for p in root.rglob("*")
                  if p.name in ("JWC_TEMP.TXT", "t572.dat") and ".before" not in str(p.parent))


def test_builds_wrote_the_same_files(both_builds, work):
    """Every file the program wrote in the scenarios above, the same bytes on both builds."""
    x86, x64 = (work / "e2e" / b.arch for b in both_builds)
    files = written(x86)
    assert files, "no answers to compare (did the scenarios run on both builds?)"
    assert files == written(x64), "the builds wrote different sets of files"
    differing = [f for f in files if not filecmp.cmp(x86 / f, x64 / f, shallow=False)]
    print(f"compared {len(files)} files of the end-to-end scenarios")
    assert not differing, f"different bytes: {differing}"
