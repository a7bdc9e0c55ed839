"""The dialog on a scaled screen: t572.exe at 96 and at 144 dpi (the LogPixels setting of
the prefix), its dump against the 96-dpi layout in app/win32/test/dialog-layout.expected
scaled by dpi/96: every rectangle and the client size within a pixel, everything else
(classes, parents, styles, texts) unchanged. The font grows with the screen too (a list's
item height). Each run also moves the dialog to a monitor of the other DPI and back (the
messages Windows sends). A screenshot of the dialog at each density is written for looking
at (tests/wine/winehelp.py's SHOTS).
"""

from __future__ import annotations

import re
import shutil

import pytest

from winehelp import ENDS, ROOT, screenshot

LAYOUT = ROOT / "app" / "win32" / "test" / "dialog-layout.expected"
NUMBERS = re.compile(r" (rect=)([-0-9]+,[-0-9]+,[-0-9]+,[-0-9]+)| (client=)([0-9]+x[0-9]+)")


def item_height(text: str) -> int | None:
    return next((int(l.split()[2]) for l in text.splitlines() if l.startswith("itemheight ")), None)


def follows(h96: int | None, h144: int | None) -> bool:
    """A list's items are as high as the font's cells, so 1.5 times as high at 144 dpi,
    within a pixel for each of the two roundings."""
    return h96 is not None and h144 is not None and abs(2 * h144 - 3 * h96) <= 4


def scaled_diff(dpi: int, dump: str, controls_only: bool = False) -> list[str]:
    """The lines where the dump is not the expected layout at dpi: every rectangle number
    and the client size may be off by one pixel from the exact product. controls_only: the
    form's line is left out (see the moves between DPIs below)."""
    kinds = ("control ",) if controls_only else ("form ", "control ")
    want = [l for l in LAYOUT.read_text().splitlines() if l.startswith(kinds)]
    got = [re.sub(r" left=[-0-9]+ top=[-0-9]+", "", l) for l in dump.splitlines() if l.startswith(kinds)]
    out = [] if len(got) == len(want) else [f"expected {len(want)} lines, got {len(got)}"]

    def split(line):
        m = NUMBERS.search(line)
        if not m:
            return line, []
        nums = [int(v) for v in re.split("[,x]", m.group(2) or m.group(4))]
        return line[:m.start()] + " " + (m.group(1) or m.group(3)) + "#" + line[m.end():], nums

    for w, g in zip(want, got):
        (wt, wn), (gt, gn) = split(w), split(g)
        if wt != gt or len(wn) != len(gn) or any(abs(b - a * dpi / 96) > 1 for a, b in zip(wn, gn)):
            out.append(f"{g[:140]}\n    for {w[:140]}")
    return out


def changed(out: str, dpi: int) -> bool:
    return any(l.startswith(f"dpi changed to {dpi}") for l in out.splitlines())


@pytest.fixture
def at_dpi(wine):
    """Sets the prefix's DPI; puts back 96 afterwards for the other scenarios."""
    def set_dpi(dpi: int) -> bool:
        rc, _ = wine.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                         "/t", "REG_DWORD", "/d", str(dpi), "/f", secs=ENDS)
        return rc == 0
    yield set_dpi
    set_dpi(96)


@pytest.mark.parametrize("dpi", [96, 144])
def test_layout_scaled(wine, build, work, drive, checks, at_dpi, dpi):
    assert at_dpi(dpi), f"LogPixels not set to {dpi}"
    folder = work / "dpi" / str(dpi)
    folder.mkdir(parents=True)
    shutil.copy(build.exe, folder / "t572.exe")
    shutil.copy(ROOT / "examples" / "three_circles.txt", folder / "JWC_TEMP.TXT")
    proc = wine.start_program(folder / "t572.exe", cwd=folder)
    assert drive("wait-dialog 120 dump itemheight ComboBox1 pos"), f"dialog did not appear at {dpi} dpi"
    opened = drive.out
    diff = scaled_diff(dpi, opened)
    checks.that(not diff, f"form and nineteen controls at {dpi} dpi: the 96-dpi layout x {dpi}/96, "
                "within a pixel", "\n".join(diff))
    # Moved to a monitor of the other DPI and back, as Windows tells a per-monitor window.
    # The frame is drawn for the system DPI whatever the window's, so after the first move
    # the client is off by the frame's difference; the controls and the font are compared
    # there, and everything after the move back.
    other = 96 if dpi == 144 else 144
    drive(f"dpichange {other} dump itemheight ComboBox1")
    diff = scaled_diff(other, drive.out, controls_only=True)
    checks.that(changed(drive.out, other) and not diff,
                f"moved to {other} dpi: the nineteen controls laid out again for it", "\n".join(diff))
    heights = {dpi: item_height(opened), other: item_height(drive.out)}
    checks.that(follows(heights[96], heights[144]), f"moved from {dpi} to {other} dpi: the font follows",
                f"list items {heights[dpi]} then {heights[other]} pixels high")
    drive(f"dpichange {dpi} dump")
    diff = scaled_diff(dpi, drive.out)
    checks.that(changed(drive.out, dpi) and not diff,
                f"moved back to {dpi} dpi: the layout as it opened", "\n".join(diff))
    left, top = next((int(l.split()[1]), int(l.split()[2])) for l in opened.splitlines() if l.startswith("pos "))
    screenshot(wine, f"t572-dialog-{dpi}dpi.png", (left - 10, top - 10, 800 * dpi // 96, 300 * dpi // 96))
    checks.that(drive("key ESC wait-gone 60"), "Escape closes it", drive.out)
    checks.eq("program ended with 0", wine.wait(proc, ENDS), 0)
    checks.done()


def test_font_opened_at_each_dpi(wine, build, work, drive, at_dpi):
    """Opened at 96 and at 144 dpi, the list items (as high as the font's cells) are 1.5
    times as high at 144."""
    heights = {}
    for dpi in (96, 144):
        assert at_dpi(dpi), f"LogPixels not set to {dpi}"
        folder = work / "dpi-font" / str(dpi)
        folder.mkdir(parents=True)
        shutil.copy(build.exe, folder / "t572.exe")
        proc = wine.start_program(folder / "t572.exe", cwd=folder)
        driven = drive("wait-dialog 120 itemheight ComboBox1 key ESC wait-gone 60")
        heights[dpi] = item_height(drive.out)
        assert driven, f"at {dpi} dpi: {drive.out}"
        assert wine.wait(proc, ENDS) == 0, f"at {dpi} dpi: the program did not end well"
    assert follows(heights[96], heights[144]), \
        f"the font does not follow the DPI (list items {heights[96]} then {heights[144]} pixels high)"
