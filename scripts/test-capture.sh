#!/usr/bin/env bash
# Tests tools/capture/capture.bat, the batch file that records a real drawing:
#  - jwhost check reads every directive it asks for and finds nothing the host would misread;
#  - run through Wine's cmd in folders as a user may name them (Japanese and blanks; a "!"
#    and parentheses), twice each, it copies JWC_TEMP.TXT byte for byte to
#    captures\<date digits>-1.txt and -2.txt and leaves JWC_TEMP.TXT as it was, so the
#    host, finding "hq" still first, draws nothing (jwhost host-read gives the drawing as it was);
#  - without JWC_TEMP.TXT it ends with 1 and writes nothing.
#
# T572_JWHOST: path of an existing (Linux) jwhost (skips building it).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
ROOT=$(pwd)
BAT=$ROOT/tools/capture/capture.bat
FULL=$ROOT/examples/three_circles.txt
fail() { echo "test-capture: FAIL $*" >&2; exit 1; }
ok() { echo "test-capture: ok    $*"; }

./scripts/install-deps.sh || exit 1
. scripts/windows-build.sh
native_jwhost || fail "jwhost build"
WORK=$(mktemp -d "$ROOT/build/test-capture.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# ---- What the host reads from it -------------------------------------------------------------

out=$("$JWHOST" check "$BAT" 2>&1) || fail "jwhost check ended with $?: $out"
for d in '#jww' '#cd' '#h1' '#hc' '#g1' '#gn' '#zz' '#zc' '#zs' '#hf' '#zw' '#e'; do
  grep -qE -- "(^|[^a-z0-9])$d([^a-z0-9]|\$)" <<<"$out" || fail "jwhost check does not list $d: $out"
done
ok "jwhost check: every directive read, nothing misread"

# The file the host would write for this batch file, from a full exchange file.
"$JWHOST" host-write --bat "$BAT" "$FULL" -o "$WORK/JWC_TEMP.TXT" >/dev/null 2>&1 ||
  fail "jwhost host-write"
[ "$(head -c 2 "$WORK/JWC_TEMP.TXT")" = hq ] || fail "host-write gave no hq file"

# ---- Under Wine's cmd ------------------------------------------------------------------------

. scripts/wine-env.sh
wine_env_start >/dev/null || fail "Wine did not start"
# After wine_env_start, which sets its own trap.
trap 'wine_env_stop; rm -rf "$WORK"' EXIT
year=$(date +%Y)

for where in 'Jw_cad 外部変形/capture テスト' 'jww/a!b (1)'; do
  dir=$WINEPREFIX/drive_c/$where
  folder=${where//\//\\}
  mkdir -p "$dir"
  cp "$BAT" "$dir/capture.bat"
  cp "$WORK/JWC_TEMP.TXT" "$dir/JWC_TEMP.TXT"
  names=()
  for n in 1 2; do
    # As the host runs it with #cd: in its own folder, through the command interpreter.
    (cd "$dir" && wine_run 60 cmd /c capture.bat) </dev/null >"$WORK/out" 2>&1
    rc=$?
    out=$(tr -d '\r' <"$WORK/out")
    [ "$rc" = 0 ] || fail "C:\\$folder: run $n ended with $rc: $out"
    name=$(sed -n 's/^capture: captures\\//p' <<<"$out")
    [ -n "$name" ] || fail "C:\\$folder: run $n named no capture: $out"
    names+=("$name")
  done
  stem=${names[0]%-1.txt}
  [[ "$stem" =~ ^[0-9]+$ ]] || fail "C:\\$folder: the first capture is ${names[0]}, not <digits>-1.txt"
  [[ "$stem" == *"$year"* ]] || fail "C:\\$folder: $stem holds no year $year"
  [ "${names[1]}" = "$stem-2.txt" ] || fail "C:\\$folder: the second capture is ${names[1]}, not $stem-2.txt"
  [ "$(ls "$dir/captures")" = "$(printf '%s\n' "$stem-1.txt" "$stem-2.txt")" ] ||
    fail "C:\\$folder: captures holds $(ls "$dir/captures" | tr '\n' ' ')"
  for name in "${names[@]}"; do
    cmp -s "$dir/captures/$name" "$WORK/JWC_TEMP.TXT" ||
      fail "C:\\$folder: captures\\$name is not a byte copy of JWC_TEMP.TXT"
  done
  cmp -s "$dir/JWC_TEMP.TXT" "$WORK/JWC_TEMP.TXT" || fail "C:\\$folder: JWC_TEMP.TXT was changed"
  ok "C:\\$folder: two runs, captures\\$stem-1.txt and -2.txt are byte copies, JWC_TEMP.TXT untouched"
done

# The drawing after the run on the untouched file: the drawing as it was.
"$JWHOST" host-read --bat "$BAT" "$FULL" "$dir/JWC_TEMP.TXT" -o "$WORK/after.txt" \
  >/dev/null 2>&1 || fail "jwhost host-read ended with $?"
cmp -s "$FULL" "$WORK/after.txt" || fail "the drawing after the run is not the drawing before it"
ok "the host draws nothing from the file capture.bat leaves"

# Started without an exchange file beside it: an error, and no captures folder.
dir=$WINEPREFIX/drive_c/jww/empty
mkdir -p "$dir"
cp "$BAT" "$dir/capture.bat"
(cd "$dir" && wine_run 60 cmd /c capture.bat) </dev/null >"$WORK/out" 2>&1
rc=$?
out=$(tr -d '\r' <"$WORK/out")
[ "$rc" = 1 ] || fail "without JWC_TEMP.TXT: ended with $rc, expected 1: $out"
[ ! -e "$dir/captures" ] || fail "without JWC_TEMP.TXT: a captures folder was made"
ok "without JWC_TEMP.TXT: exit status 1 and nothing written"
echo "test-capture: passed"
