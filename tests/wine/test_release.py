"""The release zips as a user and an author get them: the shipped x86 build and a clean
build of this commit in another folder give the same bytes for both zips, the program's zip
holds what it should, and unzipped under Wine its t572.bat, started through cmd in its
folder as the host does, writes the answer jwhost's headless run of the same dialog logic
writes. (The kit's contents: test_kit.py.)"""

from __future__ import annotations

import hashlib
import shutil
import zipfile

import pytest

from releasehelp import pe_format, release_builds, unzip
from winehelp import ROOT, expected_answer

pytestmark = pytest.mark.seconds(300)


@pytest.fixture(scope="module")
def release(work, jwhost):
    return release_builds(work, jwhost)


def test_two_builds_give_the_same_zips(release, checks):
    for name in (release.name, release.sdk):
        a, b = release.zip(name, 0), release.zip(name, 1)
        checks.that(a.is_file(), f"{name}.zip made", f"no {a}")
        checks.that(a.read_bytes() == b.read_bytes(), f"{name}.zip: the same bytes from both builds",
                    f"{a} and {b} differ")
        sha = a.with_name(a.name + ".sha256")
        checks.eq(f"{name}.zip.sha256 names the zip's SHA-256", sha.read_text(),
                  f"{hashlib.sha256(a.read_bytes()).hexdigest()}  {a.name}\n")
        checks.eq(f"{name}.zip.sha256: the same from both builds", sha.read_text(),
                  b.with_name(b.name + ".sha256").read_text())
    checks.done()


def test_program_zip_entries(release, checks):
    n = release.name
    entries = zipfile.ZipFile(release.program_zip).namelist()
    checks.eq("entries, in this order", entries,
              [f"{n}/LICENSE.txt", f"{n}/THIRD-PARTY.txt", f"{n}/readme_ja.txt", f"{n}/t572.bat",
               f"{n}/t572.exe"])
    checks.done()


def test_unzipped_batch_file_writes_the_answer(release, wine, build, drive, work, jwhost, checks):
    folder = wine.drive_c / "jww" / "t572"
    shutil.rmtree(folder, ignore_errors=True)
    unzip(release.program_zip, work / "program-zip")
    shutil.copytree(work / "program-zip" / release.name, folder)
    checks.eq("t572.exe in the zip is the x86 build",
              pe_format(release.facts["T572_OBJDUMP"], folder / "t572.exe"), "pei-i386")
    if build.arch != "x86":
        # Everything else as unzipped; only the program is the same source built for x64.
        print(f"NOTE this machine runs no 32-bit x86 code: the unzipped folder runs the "
              f"{build.arch} build of this commit in place of the x86 exe")
        shutil.copy(build.exe, folder / "t572.exe")
    example = ROOT / "examples" / "three_circles.txt"
    shutil.copy(example, folder / "JWC_TEMP.TXT")
    proc = wine.start_program("cmd", "/c", "t572.bat", cwd=folder)
    ok = drive("wait-dialog 60 click RadioButton2 settext Edit2 2.5 key ENTER wait-gone 30",
               secs=120)
    checks.that(ok, "the dialog came up through t572.bat and took OK", drive.out)
    checks.eq("t572.bat ended with 0", wine.wait(proc, 60), 0)
    want = expected_answer(jwhost, work / "release-expect", example, "--two", "--dst", "2.5")
    checks.same_file("the answer through the unzipped t572.bat is jwhost's",
                     folder / "JWC_TEMP.TXT", want)
    checks.done()
