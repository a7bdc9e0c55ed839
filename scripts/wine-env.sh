# The one place where the Wine environment is made: a throw-away WINEPREFIX (Japanese
# locale, fonts, font links, no window frames from X) and, unless told to use the caller's
# display, a private Xvfb server; everything started here is recorded by pid and ended by
# wine_env_stop.
#
# Sourced by the scripts that run Windows programs under Wine:
#   . scripts/wine-env.sh
#   wine_env_start [--own-display]   # --own-display: keep $DISPLAY if it is set
#   wine_run_bg PIDVAR prog.exe ...  # start a Windows program in the background
#   wine_run SECONDS prog.exe ...    # run one to its end, bounded in time
#   wine_env_stop                    # also runs on EXIT
# Run as a command, by the Wine test suite (tests/wine/winehelp.py):
#   bash scripts/wine-env.sh start   # starts both, leaves them running and prints
#                                    # DISPLAY=, WINEPREFIX=, LOCPATH=, XVFB_PID= lines
#   bash scripts/wine-env.sh stop    # ends what start made (WINEPREFIX, XVFB_PID)
#
# shellcheck shell=bash

WINE64=${WINE64:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
WINE_ENV_XVFB_PID=""
WINE_ENV_PREFIX=""
WINE_ENV_PIDS=()
# Japanese Windows: the ANSI code page is 932 (Shift-JIS), as on the host's systems. Wine
# takes the code page from these variables; it converts file names and command lines
# through the Linux locale, so Japanese folder names need a real ja_JP.UTF-8 locale
# (wine_env_locale).
WINE_ENV_LOCALE="LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8"
WINE_ENV_LOCALE_DIR=${T572_LOCALE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/locale}

# wine_env_locale: makes ja_JP.UTF-8 usable. When the system lacks it, it is compiled once
# with localedef from Debian's locale sources (package locales) into the build folder,
# and LOCPATH points there.
wine_env_locale() {
  if [ "$(LC_ALL=ja_JP.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ] &&
    [ -z "$(LC_ALL=ja_JP.UTF-8 locale 2>&1 >/dev/null)" ]; then
    return 0
  fi
  local dir=$WINE_ENV_LOCALE_DIR
  if [ ! -f "$dir/ja_JP.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$dir" || return 1
    # localedef warns about the source's minor faults yet writes the locale; its exit
    # status says only whether warnings were given.
    timeout 120 localedef -i ja_JP -f UTF-8 "$dir/ja_JP.UTF-8" >/dev/null 2>&1
    [ -f "$dir/ja_JP.UTF-8/LC_CTYPE" ] ||
      { echo "wine-env: cannot build ja_JP.UTF-8 (package locales missing?)" >&2; return 1; }
  fi
  export LOCPATH=$dir
  [ "$(LC_ALL=ja_JP.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ] ||
    { echo "wine-env: ja_JP.UTF-8 in $dir is not usable" >&2; return 1; }
}

_wine_env_free_display() {
  local n
  for n in $(seq 91 190); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      echo "$n"
      return 0
    fi
  done
  return 1
}

wine_env_start() {
  local own=0
  [ "${1:-}" = "--own-display" ] && own=1
  if [ ! -x "$WINE64" ]; then
    echo "wine-env: $WINE64 not found (run scripts/install-deps.sh)" >&2
    return 1
  fi
  trap wine_env_stop EXIT
  trap 'exit 130' INT TERM

  if [ "$own" = 1 ] && [ -n "${DISPLAY:-}" ]; then
    echo "wine-env: using the display $DISPLAY"
  else
    local n tries
    for tries in 1 2 3; do
      n=$(_wine_env_free_display) || { echo "wine-env: no free X display" >&2; return 1; }
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      WINE_ENV_XVFB_PID=$!
      local i
      # Up to 60 s for its socket: Xvfb is slow to start on a loaded machine.
      for i in $(seq 1 600); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null || break
        sleep 0.1
      done
      if kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        break
      fi
      WINE_ENV_XVFB_PID=""
    done
    [ -n "$WINE_ENV_XVFB_PID" ] || { echo "wine-env: Xvfb did not start" >&2; return 1; }
  fi

  wine_env_locale || return 1
  WINE_ENV_PREFIX=$(mktemp -d /tmp/t572-wineprefix.XXXXXX)
  export WINEPREFIX="$WINE_ENV_PREFIX"
  local undecorated=0
  [ -n "$WINE_ENV_XVFB_PID" ] && undecorated=1
  wine_env_prefix_init "$undecorated"
}

# wine_env_prefix_init UNDECORATED: makes the prefix $WINEPREFIX ready for the programs on
# $DISPLAY (also called by the Python test suite, tests/wine/). UNDECORATED=1: Wine draws
# the title bars itself, as on the virtual display.
wine_env_prefix_init() {
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko installer dialogs: the programs need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # One wineserver for the whole run, so each program starts quickly; ended by -k.
  "$WINESERVER" -p >/dev/null 2>&1 || true
  # About 10 s on a quiet machine; several times that beside busy compiles.
  if ! timeout 600 env $WINE_ENV_LOCALE "$WINE64" wineboot --init >/dev/null 2>&1; then
    echo "wine-env: wineboot --init failed, or had not ended after 600 s" >&2
    return 1
  fi
  # Wine's own fonts (Tahoma, Marlett for the title-bar buttons, ...) from fonts-wine: this
  # Wine build does not look for them where Debian puts them, but it reads windows\Fonts.
  if [ -d /usr/share/wine/fonts ]; then
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  local reg="$WINEPREFIX/drive_c/t572-env.reg"
  {
    # REGEDIT4: an ANSI file, its multi-strings as ANSI bytes.
    printf 'REGEDIT4\r\n\r\n'
    # Japanese Windows shows Japanese text in Tahoma through a linked Japanese font (MS UI
    # Gothic); here IPA P Gothic stands in for it.
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
    local face hex
    hex=$(printf 'ipagp.ttf,IPAPGothic\0ipag.ttf,IPAGothic\0\0' | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
    for face in Tahoma "Microsoft Sans Serif" "MS Sans Serif"; do
      printf '"%s"=hex(7):%s\r\n' "$face" "$hex"
    done
    # No window manager on the virtual display: Wine draws the title bar itself, and its
    # windows are not left to one (unmanaged), so that hiding one does not wait 2 s for a
    # window manager to acknowledge its state.
    if [ "${1:-0}" = 1 ]; then
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Decorated"="N"\r\n"Managed"="N"\r\n'
    fi
  } >"$reg"
  # Without these settings the dialog's font and window frames differ from what the tests
  # and screenshots expect, silently: a failed import stops here. regedit's exit status
  # does not show every failure, so the values are read back too.
  if ! timeout 300 env $WINE_ENV_LOCALE "$WINE64" regedit /S 'C:\t572-env.reg' >/dev/null 2>&1; then
    echo "wine-env: regedit could not import $reg (font links, window setup)" >&2
    return 1
  fi
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  if ! _wine_env_has_value "$key" Tahoma; then
    echo "wine-env: after regedit imported $reg, $key has no value Tahoma: the font links" \
      "for Japanese text are missing" >&2
    return 1
  fi
  key='HKCU\Software\Wine\X11 Driver'
  if [ "${1:-0}" = 1 ] && ! _wine_env_has_value "$key" Managed; then
    echo "wine-env: after regedit imported $reg, $key has no value Managed: Wine's windows" \
      "would be left to a window manager" >&2
    return 1
  fi
}

# _wine_env_has_value KEY NAME: whether the prefix's registry holds the value NAME in KEY.
_wine_env_has_value() {
  timeout 120 env $WINE_ENV_LOCALE "$WINE64" reg query "$1" /v "$2" >/dev/null 2>&1
}

# wine_run_bg VAR prog args...: starts a Windows program; its pid goes into VAR.
wine_run_bg() {
  local __var=$1
  shift
  env $WINE_ENV_LOCALE "$WINE64" "$@" &
  local pid=$!
  WINE_ENV_PIDS+=("$pid")
  printf -v "$__var" '%s' "$pid"
}

# wine_run SECONDS prog args...: runs a Windows program to its end within SECONDS.
wine_run() {
  local secs=$1
  shift
  timeout -k 5 "$secs" env $WINE_ENV_LOCALE "$WINE64" "$@"
}

# wine_wait_pid PID SECONDS: waits for a program started by wine_run_bg; 124 on time-out
# (the program is then ended).
wine_wait_pid() {
  local pid=$1 secs=$2 i
  for i in $(seq 1 $((secs * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null
      return $?
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return 124
}

wine_env_stop() {
  local pid
  for pid in "${WINE_ENV_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  WINE_ENV_PIDS=()
  if [ -n "$WINE_ENV_PREFIX" ]; then
    # Ends the wineserver of this prefix and the Windows processes it runs, nothing else.
    WINEPREFIX="$WINE_ENV_PREFIX" timeout 30 "$WINESERVER" -k 2>/dev/null || true
    WINEPREFIX="$WINE_ENV_PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
    rm -rf "$WINE_ENV_PREFIX"
    WINE_ENV_PREFIX=""
  fi
  if [ -n "$WINE_ENV_XVFB_PID" ]; then
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    # Not this shell's child when started by "start": wait for it to go (up to 30 s).
    local i
    for i in $(seq 1 300); do
      kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    WINE_ENV_XVFB_PID=""
  fi
}

# As a command: start leaves the display and the prefix for the caller, who ends them with
# stop (the pid and prefix given back in the environment).
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    start)
      wine_env_start >&2 || exit 1
      trap - EXIT INT TERM
      printf 'DISPLAY=%s\nWINEPREFIX=%s\nLOCPATH=%s\nXVFB_PID=%s\n' \
        "$DISPLAY" "$WINEPREFIX" "${LOCPATH:-}" "$WINE_ENV_XVFB_PID"
      ;;
    stop)
      WINE_ENV_PREFIX=${WINEPREFIX:-}
      WINE_ENV_XVFB_PID=${XVFB_PID:-}
      wine_env_stop
      ;;
    *) echo "usage: scripts/wine-env.sh start|stop" >&2; exit 2 ;;
  esac
fi
