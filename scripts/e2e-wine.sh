#!/usr/bin/env bash
# End-to-end tests of t572.exe: builds it with the windows preset and runs it under Wine on
# a virtual X display exactly as the host would (the exchange file JWC_TEMP.TXT and the
# settings file t572.dat beside it, no arguments). A second Windows program in the same
# Wine session, t572drive.exe, finds the dialog and works its controls. Written answers are
# compared byte for byte with what jwhost's headless run of the same dialog logic writes.
#
# Environment (all optional):
#   T572_WINDOWS_BUILD  folder of an existing Windows build (skips the preset build)
#   T572_JWHOST         path of an existing jwhost (skips building it)
#   T572_E2E_BUDGET         seconds for the whole run (default 420)
#   T572_E2E_KEEP           1: keep the work folder for inspection
#   T572_E2E_ONLY           run only the tests whose function names match (t_layout|t_keyboard)
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

BUDGET=${T572_E2E_BUDGET:-420}
START=$SECONDS

# ---- Build ------------------------------------------------------------------------------

./scripts/install-deps.sh || exit 1
. "$ROOT/scripts/windows-build.sh"
windows_build --to-run || { echo "e2e-wine: Windows build failed"; exit 1; }
if [ -n "${T572_JWHOST:-}" ]; then
  JWHOST=$T572_JWHOST
else
  JWHOST=$ROOT/build/native/tools/jwhost/jwhost
  { cmake --preset native >/dev/null && cmake --build --preset native -j "$(nproc)" \
      --target jwhost >/dev/null; } || { echo "e2e-wine: jwhost build failed"; exit 1; }
fi
EXE=$WIN_BUILD/app/win32/t572.exe
DRIVE=$WIN_BUILD/app/win32/t572drive.exe
for f in "$EXE" "$DRIVE" "$JWHOST"; do
  [ -f "$f" ] || { echo "e2e-wine: missing $f"; exit 1; }
done

# ---- Wine session -------------------------------------------------------------------------

. "$ROOT/scripts/wine-env.sh"
WORK=$(mktemp -d /tmp/t572-e2e.XXXXXX)
cleanup() {
  stop_program
  wine_env_stop
  if [ "${T572_E2E_KEEP:-0}" = 1 ]; then echo "work folder kept: $WORK"; else rm -rf "$WORK"; fi
}
PID=""
stop_program() {
  if [ -n "$PID" ]; then
    if kill -0 "$PID" 2>/dev/null; then
      kill "$PID" 2>/dev/null
      wait "$PID" 2>/dev/null
    fi
    PID=""
  fi
}
echo "e2e-wine: starting Wine (a fresh prefix takes a while)"
wine_env_start || { echo "e2e-wine: Wine did not start"; echo "0 passed, 1 failed"; exit 1; }
trap cleanup EXIT

# ---- Test helpers ---------------------------------------------------------------------------

PASS=0
FAIL=0
FAILED=()
CASE=""
CASE_FAILS=0
LOG=$WORK/log.txt

ok() { echo "    ok    $1"; }
bad() {
  echo "    FAIL  $1"
  CASE_FAILS=$((CASE_FAILS + 1))
}
expect_eq() {  # description actual expected
  if [ "$2" == "$3" ]; then ok "$1"; else bad "$1: got [$2], expected [$3]"; fi
}
expect_line() {  # description text fixed-line: the text holds the line exactly
  if grep -qxF -- "$3" <<<"$2"; then ok "$1"; else bad "$1: no line [$3] in [$2]"; fi
}
expect_has() {  # description text fixed-string
  if grep -qF -- "$3" <<<"$2"; then ok "$1"; else bad "$1: [$3] not in [$2]"; fi
}
expect_same_file() {  # description actual expected
  if [ -f "$2" ] && cmp -s "$2" "$3"; then
    ok "$1"
  else
    bad "$1: $2 differs from $3"
    { echo "--- expected $3"; od -c "$3" | head -20; echo "--- actual $2"; od -c "$2" 2>&1 | head -20; } >>"$LOG"
  fi
}
expect_no_file() {
  if [ ! -e "$2" ]; then ok "$1"; else bad "$1: $2 exists"; fi
}

# new_folder NAME [EXCHANGE-FILE] [SETTINGS-FILE]: a folder as the host lays it out.
new_folder() {
  DIR=$WORK/$1
  mkdir -p "$DIR"
  cp "$EXE" "$DIR/t572.exe"
  [ -n "${2:-}" ] && cp "$2" "$DIR/JWC_TEMP.TXT"
  [ -n "${3:-}" ] && cp "$3" "$DIR/t572.dat"
  mkdir -p "$DIR.before"
  cp -p "$DIR"/* "$DIR.before/" 2>/dev/null
}

# start_program [CWD]: starts t572.exe without arguments, as the host does.
start_program() {
  local cwd=${1:-$DIR}
  pushd "$cwd" >/dev/null || return 1
  wine_run_bg PID "$DIR/t572.exe"
  popd >/dev/null || return 1
}

# drive ARGS...: runs the driver; its output is in OUT, its exit code in DRIVE_RC.
drive() {
  wine_run 60 "$DRIVE" "$@" >"$WORK/drive.out" 2>>"$LOG"
  DRIVE_RC=$?
  OUT=$(tr -d '\r' <"$WORK/drive.out")
  printf '[%s] drive %s\n%s\n' "$CASE" "$*" "$OUT" >>"$LOG"
  return $DRIVE_RC
}

# wait_exit SECS: waits for t572.exe to end; its exit code in EXIT_RC (124: did not end).
wait_exit() {
  wine_wait_pid "$PID" "$1"
  EXIT_RC=$?
  PID=""
}

# field NAME: one control's line of the last dump.
field() { printf '%s\n' "$DUMP" | grep -E "^control $1 " | head -1; }

# expected_answer NAME INPUT [jwhost options]: the answer the same dialog logic writes.
expected_answer() {
  local name=$1 input=$2
  shift 2
  local d=$WORK/expect-$name
  mkdir -p "$d"
  "$JWHOST" run "$d" --input "$input" "$@" >>"$LOG" 2>&1 || echo "jwhost run failed: $name" >>"$LOG"
  EXPECTED=$d/JWC_TEMP.TXT
}

dat_text() {  # settings-file bytes for the seven values
  printf '\xef\xbb\xbf'
  local v
  for v in "$@"; do printf '%s\r\n' "$v"; done
}

unchanged() {  # both files as the host left them, byte for byte
  expect_same_file "exchange file untouched" "$DIR/JWC_TEMP.TXT" "$DIR.before/JWC_TEMP.TXT"
  if [ -f "$DIR.before/t572.dat" ]; then
    expect_same_file "settings file untouched" "$DIR/t572.dat" "$DIR.before/t572.dat"
  else
    expect_no_file "no settings file written" "$DIR/t572.dat"
  fi
}

run_case() {
  CASE=$1
  shift
  if [ -n "${T572_E2E_ONLY:-}" ] && ! [[ "$1" =~ ^(${T572_E2E_ONLY})$ ]]; then return; fi
  CASE_FAILS=0
  echo "  $CASE"
  if ((SECONDS - START > BUDGET)); then
    bad "time budget of ${BUDGET}s used up before this test"
  else
    "$@"
  fi
  stop_program
  if ((CASE_FAILS == 0)); then
    PASS=$((PASS + 1))
  else
    FAIL=$((FAIL + 1))
    FAILED+=("$CASE")
  fi
}

# ---- Fixtures -------------------------------------------------------------------------------

FIX=$WORK/fixtures
mkdir -p "$FIX"
THREE=$ROOT/examples/three_circles.txt          # Shift-JIS, three circles
PAPER=$ROOT/examples/paper_units_points.txt     # UTF-8 with a byte-order mark, "bz"
# Two circles of radius 5 at (0, 0) and (20, 0); one line between them runs (5, 0)-(15, 0).
printf 'hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nci 0 0 5\r\nci 20 0 5\r\n' \
  >"$FIX/two_circles.txt"
# Two circles and an arc among a line and a point: the status line counts three.
printf 'lg0\r\nly0\r\nci 0 0 5\r\n0 0 10 10\r\nci 20 0 5\r\npt 1 2\r\nci 40 0 10 0 90 0.5 30\r\n' \
  >"$FIX/mixed.txt"
ORIGIN_DAT=$FIX/origin.dat
dat_text 10 20 0 0 0 0 10 >"$ORIGIN_DAT"

# ---- Tests ----------------------------------------------------------------------------------

t_layout() {
  new_folder layout "$THREE"
  start_program
  drive wait-dialog 30 dump || { bad "dialog did not appear"; return; }
  DUMP=$OUT
  local actual=$WORK/layout.actual
  printf '%s\n' "$DUMP" | grep -E '^(form|control) ' |
    sed -E 's/^(form .*) left=[-0-9]+ top=[-0-9]+/\1/' >"$actual"
  if diff -u "$ROOT/app/win32/test/dialog-layout.expected" "$actual" >>"$LOG"; then
    ok "form and nineteen controls as laid out (app/win32/test/dialog-layout.expected)"
  else
    bad "layout differs from app/win32/test/dialog-layout.expected (diff in the log)"
  fi
  drive items ComboBox1
  local n
  n=$(printf '%s\n' "$OUT" | grep -c '^item ')
  expect_eq "line-colour list has 266 items" "$n" 266
  expect_line "colour item 0" "$OUT" 'item 0 "現在線色"'
  expect_line "colour item 9" "$OUT" 'item 9 "線色9"'
  expect_line "colour item 10" "$OUT" 'item 10 "SXF-1"'
  expect_line "colour item 265" "$OUT" 'item 265 "SXF-256"'
  drive items ComboBox2
  n=$(printf '%s\n' "$OUT" | grep -c '^item ')
  expect_eq "line-type list has 51 items" "$n" 51
  expect_line "type item 10" "$OUT" 'item 10 "ランダム線1"'
  expect_line "type item 15" "$OUT" 'item 15 "倍長線種1"'
  expect_line "type item 18" "$OUT" 'item 18 "倍長線種4"'
  expect_line "type item 50" "$OUT" 'item 50 "SXF-32"'
  drive tabs focus pixel Panel1 20 4 pixel Panel2 300 20 pixel Memo1 150 100
  expect_line "Tab order" "$OUT" "tabs RadioButton1 Edit2 ComboBox1 ComboBox2 Edit1 Button1 Button2"
  expect_line "first control has the focus" "$OUT" "focus RadioButton1"
  expect_line "form background" "$OUT" "pixel Panel1 20 4 = 192,220,192"
  expect_line "button panel background" "$OUT" "pixel Panel2 300 20 = 192,220,192"
  expect_line "note background" "$OUT" "pixel Memo1 150 100 = 187,235,244"
  drive resources "Z:${DIR//\//\\}\\t572.exe"
  expect_line "icon in five sizes" "$OUT" "icon 16,24,32,48,256"
  expect_has "manifest declares per-monitor DPI awareness" "$OUT" '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2,System</dpiAwareness>'
  expect_has "manifest's fallback for older Windows" "$OUT" '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>'
  expect_line "version information" "$OUT" 'version FileDescription="t572－円を結ぶ線の作図"'
  drive key ESC wait-gone 10
  wait_exit 10
  expect_eq "program ended" "$EXIT_RC" 0
  unchanged
}

t_defaults_enter() {
  new_folder defaults "$THREE"
  start_program
  drive wait-dialog 30 dump pos || { bad "dialog did not appear"; return; }
  DUMP=$OUT
  expect_line "opens at (50, 50) without a settings file" "$OUT" "pos 50 50"
  expect_has "status counts three circles" "$(field LabelM)" 'text="円円弧：3"'
  expect_has "current colour selected" "$(field ComboBox1)" 'sel=0 seltext="現在線色"'
  expect_has "current line type selected" "$(field ComboBox2)" 'sel=0 seltext="現在線種"'
  expect_has "width 0" "$(field Edit1)" 'text="0"'
  expect_has "one line" "$(field RadioButton1)" "checked=1"
  expect_has "spacing 10" "$(field Edit2)" 'text="10"'
  drive key ENTER wait-gone 10
  expect_eq "Enter confirms" "$DRIVE_RC" 0
  wait_exit 20
  expect_eq "program ended with 0" "$EXIT_RC" 0
  expected_answer defaults "$THREE"
  expect_same_file "answer as the dialog logic writes it" "$DIR/JWC_TEMP.TXT" "$EXPECTED"
  expect_has "answer: Shift-JIS file carries the attributes" "$(cat "$DIR/JWC_TEMP.TXT")" "lg0"
  dat_text 50 50 0 0 0 0 10 >"$WORK/defaults.dat"
  expect_same_file "settings file saved" "$DIR/t572.dat" "$WORK/defaults.dat"
  expect_eq "no other file left beside the program" \
    "$(ls -A "$DIR" | grep -vxE 't572\.exe|t572\.dat|JWC_TEMP\.TXT')" ""
}

t_two_lines() {
  new_folder twolines "$THREE" "$ORIGIN_DAT"
  start_program
  drive wait-dialog 30 || { bad "dialog did not appear"; return; }
  drive select ComboBox1 3 select ComboBox2 12 settext Edit1 35 click RadioButton2 \
    settext Edit2 2.5 dump
  DUMP=$OUT
  expect_has "two lines chosen" "$(field RadioButton2)" "checked=1"
  expect_has "radio buttons exclude each other" "$(field RadioButton1)" "checked=0"
  drive click Button1 wait-gone 10
  expect_eq "OK closes" "$DRIVE_RC" 0
  wait_exit 20
  expect_eq "program ended with 0" "$EXIT_RC" 0
  expected_answer twolines "$THREE" --col 3 --ltp 12 --wid 35 --two --dst 2.5
  expect_same_file "answer as the dialog logic writes it" "$DIR/JWC_TEMP.TXT" "$EXPECTED"
  local lines
  lines=$(tr -d '\r' <"$DIR/JWC_TEMP.TXT" | grep -cE '^-?[0-9.e-]+ -?[0-9.e-]+ -?[0-9.e-]+ -?[0-9.e-]+$')
  expect_eq "two lines for each of the two pairs" "$lines" 4
  expect_has "chosen colour sent" "$(cat "$DIR/JWC_TEMP.TXT")" "lc3"
  dat_text 10 20 3 12 35 1 2.5 >"$WORK/twolines.dat"
  expect_same_file "settings file holds the confirmed values" "$DIR/t572.dat" "$WORK/twolines.dat"
}

t_cancel_escape() {
  new_folder escape "$THREE" "$ORIGIN_DAT"
  start_program
  drive wait-dialog 30 select ComboBox1 5 settext Edit1 99 key ESC wait-gone 10 ||
    { bad "Escape did not close the dialog"; return; }
  wait_exit 10
  expect_eq "program ended with 0" "$EXIT_RC" 0
  unchanged
}

t_cancel_close_button() {
  new_folder closebutton "$THREE"
  start_program
  drive wait-dialog 30 settext Edit1 77 click-close-button wait-gone 10 ||
    { bad "the title bar's close button did not close the dialog"; return; }
  wait_exit 10
  expect_eq "program ended with 0" "$EXIT_RC" 0
  unchanged
}

t_cancel_other_ways() {
  local how
  for how in "click Button2" "syscommand-close" "key ALT+F4" "key ALT+N"; do
    new_folder "other-${how// /-}" "$THREE" "$ORIGIN_DAT"
    start_program
    # shellcheck disable=SC2086
    drive wait-dialog 30 $how wait-gone 10 || { bad "$how did not close the dialog"; continue; }
    wait_exit 10
    expect_eq "$how: program ended" "$EXIT_RC" 0
    unchanged
  done
}

t_refusal_then_ok() {
  new_folder refusal "$FIX/two_circles.txt"
  start_program
  drive wait-dialog 30 click RadioButton2 settext Edit2 0 click Button1 msgbox 10 ||
    { bad "no message box for spacing 0"; return; }
  expect_has "message text" "$OUT" 'text="間隔値を入力して下さい"'
  expect_has "OK button only" "$OUT" "buttons=1 "
  expect_has "modal on the dialog" "$OUT" "owner=dialog dialog-enabled=0"
  unchanged
  # Typing goes where the focus is: "5" replaces the selected "0" of the spacing.
  drive msgbox-ok key 5 dump
  DUMP=$OUT
  expect_has "focus back in the spacing, its text selected" "$(field Edit2)" 'text="5"'
  drive key TAB focus
  expect_line "Tab goes on from the spacing" "$OUT" "focus RadioButton2"
  drive pos
  expect_line "dialog still open" "$OUT" "pos 50 50"
  drive settext Edit2 2 click Button1 wait-gone 10
  expect_eq "corrected spacing accepted" "$DRIVE_RC" 0
  wait_exit 20
  expect_eq "program ended with 0" "$EXIT_RC" 0
  expected_answer refusal "$FIX/two_circles.txt" --two --dst 2
  expect_same_file "answer as the dialog logic writes it" "$DIR/JWC_TEMP.TXT" "$EXPECTED"
  # Spacing 2 at scale 1: lines at y = +1, then -1, each cut where it meets the radius-5
  # circles, at x = sqrt(24) and 20 - sqrt(24).
  local geometry
  geometry=$(tr -d '\r' <"$DIR/JWC_TEMP.TXT" | awk '
    function near(a, b) { return (a - b < 1e-9 && b - a < 1e-9) }
    NF == 4 && $1 ~ /^-?[0-9]/ { n++; s = sqrt(24); y = (n == 1) ? 1 : -1
      if (near($1, s) && near($2, y) && near($3, 20 - s) && near($4, y)) good++ }
    END { print n " lines, " good " as expected" }')
  expect_eq "two cut lines, left then right of the centre line" "$geometry" "2 lines, 2 as expected"
}

t_refusal_then_close() {
  new_folder refusalclose "$FIX/two_circles.txt"
  start_program
  drive wait-dialog 30 click RadioButton2 settext Edit2 -1 click Button1 msgbox 10 msgbox-ok ||
    { bad "no message box for spacing -1"; return; }
  drive click-close-button wait-gone 10 || { bad "close button did not close"; return; }
  wait_exit 10
  expect_eq "program ended with 0" "$EXIT_RC" 0
  unchanged
}

t_no_exchange_file() {
  new_folder noexchange
  start_program
  drive wait-dialog 30 dump || { bad "dialog did not appear"; return; }
  DUMP=$OUT
  expect_has "status counts nothing" "$(field LabelM)" 'text="円円弧：0"'
  drive click Button1 wait-gone 10
  wait_exit 20
  expect_eq "program ended with 0" "$EXIT_RC" 0
  # The model's current colour and line type default to 1; no width line, no width.
  printf 'lg0\r\nly0\r\nlc1\r\nlt1\r\n' >"$WORK/noexchange.expected"
  expect_same_file "attribute commands only" "$DIR/JWC_TEMP.TXT" "$WORK/noexchange.expected"
}

t_status_count() {
  new_folder mixed "$FIX/mixed.txt"
  start_program
  drive wait-dialog 30 dump || { bad "dialog did not appear"; return; }
  DUMP=$OUT
  expect_has "two circles and one arc" "$(field LabelM)" 'text="円円弧：3"'
  expect_has "status centred" "$(field LabelM)" "align=center"
  drive key ESC wait-gone 10
  wait_exit 10
  unchanged
}

t_position_remembered() {
  new_folder position "$FIX/two_circles.txt"
  start_program
  drive wait-dialog 30 move 300 200 pos click Button1 wait-gone 10 ||
    { bad "first start"; return; }
  wait_exit 20
  expect_eq "first start confirmed" "$EXIT_RC" 0
  expect_eq "position saved" "$(sed -n '1,2p' "$DIR/t572.dat" | sed 's/^\xef\xbb\xbf//' | tr -d '\r' | tr '\n' ' ')" "300 200 "
  cp "$DIR.before/JWC_TEMP.TXT" "$DIR/JWC_TEMP.TXT"
  start_program
  drive wait-dialog 30 pos || { bad "second start"; return; }
  expect_line "second start opens where the first was confirmed" "$OUT" "pos 300 200"
  drive move 120 80 key ESC wait-gone 10
  wait_exit 10
  start_program
  drive wait-dialog 30 pos || { bad "third start"; return; }
  expect_line "a cancelled move is not remembered" "$OUT" "pos 300 200"
  drive key ESC wait-gone 10
  wait_exit 10
}

t_offscreen_position() {
  dat_text 5000 -3000 0 0 0 0 10 >"$WORK/offscreen.dat"
  dat_text -100 20 0 0 0 0 10 >"$WORK/partly.dat"
  new_folder offscreen "$THREE" "$WORK/offscreen.dat"
  start_program
  drive wait-dialog 30 pos || { bad "dialog did not appear"; return; }
  local x y
  read -r x y < <(printf '%s\n' "$OUT" | awk '/^pos /{print $2, $3}')
  if [ -n "$x" ] && ((x >= 0 && x < 1024 - 400 && y >= 0 && y < 768 - 200)); then
    ok "a position off every screen opens on the screen ($x, $y)"
  else
    bad "a position off every screen: dialog at ($x, $y)"
  fi
  drive key ESC wait-gone 10
  wait_exit 10
  unchanged
  new_folder partly "$THREE" "$WORK/partly.dat"
  start_program
  drive wait-dialog 30 pos || { bad "dialog did not appear"; return; }
  expect_line "a position partly off the screen is kept" "$OUT" "pos -100 20"
  drive key ESC wait-gone 10
  wait_exit 10
}

t_utf8_paper_units() {
  new_folder paper "$PAPER"
  start_program "$WORK"  # the current folder does not matter: files sit beside the program
  drive wait-dialog 30 click RadioButton2 settext Edit2 3 click Button1 wait-gone 10 ||
    { bad "dialog"; return; }
  wait_exit 20
  expect_eq "program ended with 0" "$EXIT_RC" 0
  expected_answer paper "$PAPER" --two --dst 3
  expect_same_file "answer as the dialog logic writes it" "$DIR/JWC_TEMP.TXT" "$EXPECTED"
  expect_eq "UTF-8 answer with byte-order mark, \"bz\" first" \
    "$(head -c 5 "$DIR/JWC_TEMP.TXT" | od -An -tx1 | tr -d ' \n')" "efbbbf627a"
}

t_keyboard() {
  new_folder keyboard "$THREE"
  start_program
  drive wait-dialog 30 key ALT+S focus || { bad "dialog did not appear"; return; }
  expect_line "Alt+S goes into the drawing type group" "$OUT" "focus RadioButton1"
  # The note takes the focus when clicked, but Enter there still presses OK.
  drive mouse-click Memo1 focus key ENTER wait-gone 10
  expect_line "the note holds the focus" "$OUT" "focus Memo1"
  expect_line "Enter in the note confirms" "$OUT" "dialog gone"
  wait_exit 20
  expect_eq "program ended with 0" "$EXIT_RC" 0
  expected_answer keyboard "$THREE"
  expect_same_file "answer as the dialog logic writes it" "$DIR/JWC_TEMP.TXT" "$EXPECTED"
}

# One start of t572.bat through Wine's command interpreter from the current folder cwd,
# typing the width 35 and pressing OK; where: how the checks are named. Returns 1 when the
# dialog never showed.
bat_round() {
  local cwd=$1 win=$2 where=$3
  pushd "$cwd" >/dev/null || return 1
  wine_run_bg PID cmd /c "$win"
  popd >/dev/null || return 1
  if ! drive wait-dialog 40 settext Edit1 35 click Button1 wait-gone 10; then
    bad "$where: t572.bat did not start the dialog"
    stop_program
    return 1
  fi
  wait_exit 20
  expect_eq "$where: batch file ended" "$EXIT_RC" 0
}

# Through t572.bat as the host runs it: Wine's command interpreter, in a folder whose names
# hold blanks and Japanese, started from the batch file's folder (#cd) and from another
# current folder. The exchange file is Shift-JIS with Japanese layer names and a drawing
# path whose ソ ends in the byte 0x5C, the byte of a backslash.
t_batch_file() {
  local rel='Jw_cad 外部変形/t572 テスト' win='C:\Jw_cad 外部変形\t572 テスト\t572.bat'
  DIR=$WINEPREFIX/drive_c/$rel
  mkdir -p "$DIR" || { bad "cannot make $DIR"; return; }
  local input=$FIX/japanese.txt bat=$ROOT/app/win32/t572.bat
  printf '%s\r\n' 'file=C:\jww\ソフト\配管.jww' 'hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1' \
    'lgn配管' 'lg0 2' 'lynソフト' 'ly2 2' 'lc2' 'lt1' 'lw25' 'ci 0 0 5' 'ci 20 0 5' \
    'ci 20 30 5' | iconv -f UTF-8 -t SHIFT_JIS >"$input"
  expect_eq "fixture holds ソ as 83 5C" "$(od -An -tx1 "$input" | tr -d ' \n' | grep -c 835c)" 1
  expected_answer batch "$input" --wid 35
  local cwd where
  for cwd in "$DIR" "$WORK"; do
    cp "$EXE" "$DIR/t572.exe"
    cp "$bat" "$DIR/t572.bat"
    cp "$input" "$DIR/JWC_TEMP.TXT"
    rm -f "$DIR/t572.dat"
    where="from the batch file's folder"
    [ "$cwd" = "$WORK" ] && where="from another current folder"
    bat_round "$cwd" "$win" "$where" || continue
    expect_same_file "$where: answer through t572.bat" "$DIR/JWC_TEMP.TXT" "$EXPECTED"
    expect_line "$where: on the current layer" "$(tr -d '\r' <"$DIR/JWC_TEMP.TXT")" "ly2"
    expect_line "$where: with the width typed" "$(tr -d '\r' <"$DIR/JWC_TEMP.TXT")" "lw35"
    expect_eq "$where: settings file beside the program" "$(test -f "$DIR/t572.dat" && echo yes)" yes
  done

  # As the host does it: JWC_TEMP.TXT holds only what the batch file's directives ask for
  # of the drawing, and only what they allow of the answer is drawn.
  where="as the host writes it"
  local host=$WORK/expect-host applied=$WORK/applied.txt
  rm -rf "$host" && mkdir -p "$host"
  "$JWHOST" run "$host" --bat "$bat" --input "$input" --wid 35 >>"$LOG" 2>&1 ||
    bad "$where: jwhost run --bat failed"
  rm -f "$DIR/t572.dat"
  "$JWHOST" host-write --bat "$bat" "$input" -o "$DIR/JWC_TEMP.TXT" 2>>"$LOG" ||
    bad "$where: jwhost host-write failed"
  bat_round "$DIR" "$win" "$where" || return
  expect_same_file "$where: answer as jwhost's" "$DIR/JWC_TEMP.TXT" "$host/JWC_TEMP.TXT"
  "$JWHOST" host-read --bat "$bat" "$input" "$DIR/JWC_TEMP.TXT" -o "$applied" 2>>"$LOG"
  expect_eq "$where: the host takes all of the answer" "$?" 0
  expect_line "$where: the width typed is drawn" "$(tr -d '\r' <"$applied")" "lw35"
  # The same answer through a batch file without #zw: the width is lost, and said so.
  grep -av '#zw' "$bat" >"$WORK/no-zw.bat"
  "$JWHOST" host-read --bat "$WORK/no-zw.bat" "$input" "$DIR/JWC_TEMP.TXT" -o "$applied" 2>>"$LOG"
  expect_eq "without #zw: the host loses part of the answer" "$?" 4
  if grep -q '^lw35' "$applied"; then bad "without #zw: the width still drawn"; else ok "without #zw: the width is not drawn"; fi
}

echo "e2e-wine: tests (log: $LOG)"
run_case "layout, lists, colours, resources" t_layout
run_case "confirm with the defaults (Enter)" t_defaults_enter
run_case "confirm two lines with a spacing" t_two_lines
run_case "cancel with Escape" t_cancel_escape
run_case "cancel with the title bar's close button" t_cancel_close_button
run_case "cancel with Cancel, system menu, Alt+F4, Alt+N" t_cancel_other_ways
run_case "zero spacing refused, then 2 accepted" t_refusal_then_ok
run_case "refusal, then closing writes nothing" t_refusal_then_close
run_case "no exchange file" t_no_exchange_file
run_case "status line counts circles and arcs" t_status_count
run_case "position remembered across starts" t_position_remembered
run_case "a stored position off every screen" t_offscreen_position
run_case "UTF-8 file in paper units, started from elsewhere" t_utf8_paper_units
run_case "keyboard: access key, Enter in the note" t_keyboard
run_case "through t572.bat in a Japanese folder, from two current folders" t_batch_file

echo "e2e-wine: $((SECONDS - START)) s"
if ((FAIL > 0)); then
  printf 'failed: %s\n' "${FAILED[@]}"
  [ -f "$LOG" ] && { echo "---- log (tail)"; tail -60 "$LOG"; }
fi
echo "$PASS passed, $FAIL failed"
[ "$FAIL" -eq 0 ]
