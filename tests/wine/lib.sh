# Library of the Wine scenarios: sourced by tests/wine/scenarios/*.sh.
#
# A scenario drives the real Calverin.exe as a user would: it gets a display
# of its own (Xvfb), a Wine prefix of its own (a copy of the build's template
# prefix, with its own wineserver), installs the program into a folder of the
# prefix, prepares the settings file and the registry, starts the program,
# clicks and types into its window, closes it and looks at what it left.
#
#   . "$(dirname "$0")/../lib.sh"
#   cv_begin                         # display, prefix, clean-up and verdict at exit
#   cv_install                       # C:\Calverin\Calverin.exe
#   cv_start_shown                   # start, window, first activation
#   cv_expect_eq "caption" "Actualizar a MySQL 5.0" "$(cv_window_name)"
#   cv_close; cv_wait_exit           # or cv_run_to_end: "&Iniciar" up to "Proceso terminado"
#   cv_expect_ini <<'EOF' ... EOF    # the whole settings file, as text
#
# The functions, by group:
#   run        cv_begin, cv_end (at exit), cv_at_exit command, cv_install [folder], cv_start [args],
#              cv_wait_window, cv_find_window [s] (no failure when there is none),
#              cv_wait_first_activation, cv_start_shown [args] (the three: start, window, first
#              activation), cv_alive, cv_wait_exit [s], cv_wait_end what [s] ("Fin" box with
#              "Proceso terminado", OK, program ended), cv_run_to_end what [s] (Enter, then
#              cv_wait_end), cv_wine (a Windows program of the prefix), cv_unix_path 'C:\...'
#   user       cv_click_twips x y w h, cv_click_step_box i, cv_press_enter,
#              cv_key KEY, cv_close (Alt+F4), cv_screenshot [what [xwin]]
#   window     cv_read_controls what, cv_ctl id field, cv_ctl_text id, cv_steps,
#              cv_window_name, cv_window_size; ids: CV_LABEL1..3, CV_PROCEDER,
#              cv_lbl i, cv_chk i
#   boxes      cv_wait_msgbox title what [s], cv_msgbox_text, cv_msgbox_ok,
#              cv_expect_msgbox title what text [s] (the three, with a check of the text);
#              Yes/No boxes: cv_expect_yesno what fragment..., cv_msgbox_yes / cv_msgbox_no
#              what fragment... (the check, then the click), cv_msgbox_close (OK, else No),
#              cv_msgbox_click id name, cv_msgbox_buttons, cv_msgbox_default
#   password   cv_wait_password_dialog what [s], cv_dialog_type text, cv_dialog_key key,
#              cv_cancel_password what; CV_DLG
#   settings   cv_write_ini <text, cv_read_ini, cv_ini_get section key,
#              cv_ini_servidor_manual port
#   registry   cv_reg_add key name type data [/reg:32], cv_reg_import <text,
#              cv_add_uninstall_entry name command, cv_reg_get key name [view];
#              CV_RUN, CV_UNINSTALL32
#   checks     cv_expect_eq, cv_expect_true, cv_expect_file, cv_expect_file_text, cv_expect_ini,
#              cv_expect_reg, cv_expect_no_reg, cv_expect_steps, cv_fail, cv_die
#   waiting    cv_wait_until seconds command...
# A failed check prints what was expected and what was found and the scenario
# goes on; cv_die (and any command that fails unexpectedly) stops it. At exit
# the scenario passes only when no check failed and the program did not crash.
#
# Environment (set by ctest, see cmake/WineTests.cmake):
#   CALVERIN_WINE_DIR     this build's Wine folder: template prefix, outputs
#   CALVERIN_EXE          the Calverin.exe under test
#   CALVERIN_STANDINS_DIR the stand-in programs (leecontroles.exe, ...)
#   CALVERIN_KEEP_PREFIX  1 keeps the scenario's prefix after the run
#
# Outputs, kept after the run:
#   $CALVERIN_WINE_DIR/scenarios/<name>/   logs: program.log, xvfb.log, controls-*.txt, ...
#   $CALVERIN_WINE_DIR/screenshots/        PNG screenshots (<name>-*.png; <name>-failed.png on failure)
#
# Facts this relies on (Wine 8 under Xvfb, no window manager):
#   - Windows have no frame: an X window is the client area of a Windows
#     window, so twips/15 of a control's position are X window coordinates.
#   - Closing: `xdotool windowclose` destroys the X window (XDestroyWindow)
#     and leaves the Windows program running with a window it no longer sees;
#     it sends no WM_CLOSE. Alt+F4 on the focused window does what the close
#     button does (DefWindowProc: WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE), so
#     cv_close presses Alt+F4.
#   - The background services of a prefix inherit the output of the process
#     that started the wineserver. The scenario's server is started with its
#     output on /dev/null so that ctest's pipe is never held open.
#   - `wine reg query` prints in the OEM code page; `wine reg export` writes
#     UTF-16, which reads back exactly: cv_reg_get uses export.

set -eEuo pipefail

CV_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$CV_LIB_DIR/wine-env.sh"
wine_without_aslr "$0" "$@"

CV_CAPTION='Actualizar a MySQL 5.0'
CV_NAME=${CV_NAME:-$(basename "$0" .sh)}
CV_FAILS=0
CV_CHECKS=0
CV_WIN=""
CV_PID=""
CV_XVFB_PID=""
CV_PREFIX=""
CV_DIR_WIN=""
CV_ENDED=0

CV_T0=${EPOCHREALTIME/[.,]/}
# A line of the scenario's log, after the seconds since it began.
cv_log() {
  local us=$(( ${EPOCHREALTIME/[.,]/} - CV_T0 ))
  printf '[%3d.%d s] %s\n' $((us / 1000000)) $((us / 100000 % 10)) "$*"
}

# --- verdicts ---------------------------------------------------------------

cv_fail() {
  CV_FAILS=$((CV_FAILS + 1))
  CV_CHECKS=$((CV_CHECKS + 1))
  printf 'FAIL: %s\n' "$1"
  shift
  local line
  for line in "$@"; do printf '%s\n' "$line" | sed 's/^/    /'; done
}

cv_pass() {
  CV_CHECKS=$((CV_CHECKS + 1))
  printf 'ok:   %s\n' "$1"
}

# Ends the scenario at once: something it needs did not happen.
cv_die() {
  cv_fail "$@"
  exit 1
}

# A text as it reads with its line ends visible: CR as \r, tab as \t.
cv_visible() { printf '%s' "$1" | sed -e 's/\r/\\r/g' -e 's/\t/\\t/g'; }

cv_expect_eq() { # what expected found
  if [ "$2" == "$3" ]; then
    cv_pass "$1"
  else
    cv_fail "$1" "expected: [$(cv_visible "$2")]" "found:    [$(cv_visible "$3")]"
  fi
}

cv_expect_true() { # what command...
  local what=$1; shift
  if "$@"; then cv_pass "$what"; else cv_fail "$what" "command failed: $*"; fi
}

# --- display ---------------------------------------------------------------

# Starts Xvfb on a display nobody uses (the server picks it: -displayfd).
cv_start_xvfb() {
  local dfile="$CV_OUT/xvfb.display" fd i
  : >"$dfile"
  exec {fd}>"$dfile"
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset \
    </dev/null >"$CV_OUT/xvfb.log" 2>&1 &
  CV_XVFB_PID=$!
  exec {fd}>&-
  echo "$CV_XVFB_PID" >"$CV_OUT/xvfb.pid"
  for i in $(seq 100); do
    [ -s "$dfile" ] && break
    kill -0 "$CV_XVFB_PID" 2>/dev/null || cv_die "Xvfb did not start" "$(cat "$CV_OUT/xvfb.log")"
    sleep 0.1
  done
  [ -s "$dfile" ] || cv_die "Xvfb gave no display number within 10 s"
  export DISPLAY=":$(head -n1 "$dfile")"
  cv_log "display $DISPLAY (Xvfb pid $CV_XVFB_PID)"
}

cv_stop_xvfb() {
  if [ -n "$CV_XVFB_PID" ]; then
    kill "$CV_XVFB_PID" 2>/dev/null || true
    wait "$CV_XVFB_PID" 2>/dev/null || true
    CV_XVFB_PID=""
    rm -f "$CV_OUT/xvfb.pid"
  fi
}

# --- prefix ----------------------------------------------------------------

# Copies the template prefix that wine-setup.sh made into a folder of this
# scenario (or into DIR) and starts the copy's own wineserver.
cv_make_prefix() {
  local template="$CALVERIN_WINE_DIR/template"
  [ -f "$template/.calverin-ready" ] ||
    cv_die "no template prefix at $template" "run the wine-setup test first (ctest runs it as a fixture)"
  if [ $# -ge 1 ]; then
    CV_PREFIX=$1
    if [ -f "$CV_PREFIX/system.reg" ]; then
      WINEPREFIX="$CV_PREFIX" timeout 30 wineserver -k </dev/null >/dev/null 2>&1 || true
      WINEPREFIX="$CV_PREFIX" timeout 30 wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    rm -rf "$CV_PREFIX"
    mkdir -p "$CV_PREFIX"
  else
    mkdir -p "$CALVERIN_WINE_DIR/run"
    CV_PREFIX=$(mktemp -d "$CALVERIN_WINE_DIR/run/$CV_NAME.XXXXXX")
  fi
  cp -a "$template/." "$CV_PREFIX/"
  export WINEPREFIX="$CV_PREFIX"
  cv_log "prefix $CV_PREFIX"
  # The server and the services it starts get no pipe of ours.
  wineserver -p </dev/null >/dev/null 2>&1
  timeout 60 wine cmd /c exit </dev/null >>"$CV_OUT/wine.log" 2>&1 ||
    cv_die "the scenario's prefix does not start" "$(tail -n 20 "$CV_OUT/wine.log")"
  # One desktop and one explorer.exe for the whole scenario, not one each
  # time the program starts (see hold-desktop.sh).
  "$CV_LIB_DIR/hold-desktop.sh" "$CV_OUT" >>"$CV_OUT/wine.log" 2>&1 ||
    cv_die "the scenario's desktop does not start" "$(tail -n 5 "$CV_OUT/wine.log")"
  cv_log "wineserver up"
}

cv_stop_prefix() {
  [ -n "$CV_PREFIX" ] || return 0
  WINEPREFIX="$CV_PREFIX" timeout 30 wineserver -k </dev/null >/dev/null 2>&1 || true
  WINEPREFIX="$CV_PREFIX" timeout 30 wineserver -w </dev/null >/dev/null 2>&1 || true
  if [ "${CALVERIN_KEEP_PREFIX:-0}" = 1 ]; then
    cv_log "prefix kept: $CV_PREFIX"
  else
    rm -rf "$CV_PREFIX"
  fi
  CV_PREFIX=""
}

# Unix path of a Windows path on drive C: of the scenario's prefix.
cv_unix_path() {
  local p=$1
  case $p in
    [Cc]:) p="" ;;
    [Cc]:\\*) p=${p:3} ;;
    *) cv_die "cv_unix_path: not a path on C: [$p]" >&2 ;;
  esac
  p=${p//\\//}
  printf '%s\n' "$WINEPREFIX/drive_c${p:+/$p}"
}

# Runs a Windows program of the prefix, waiting for it (at most 60 s).
cv_wine() { timeout 60 wine "$@" </dev/null; }

# --- the program -----------------------------------------------------------

# Installs Calverin.exe into a folder of the prefix (default C:\Calverin).
cv_install() {
  CV_DIR_WIN=${1:-'C:\Calverin'}
  CV_DIR_WIN=${CV_DIR_WIN%\\}
  CV_DIR=$(cv_unix_path "$CV_DIR_WIN")
  mkdir -p "$CV_DIR"
  cp "$CALVERIN_EXE" "$CV_DIR/Calverin.exe"
  CV_EXE_WIN="$CV_DIR_WIN\\Calverin.exe"
  CV_INI="$CV_DIR/Calverin.ini"
}

# The files a run's installation steps open, in the program's folder, for
# runs that never reach those steps (a run needs them all before it starts):
# placeholders that no installer reads.
cv_put_packages() {
  local f
  for f in mysql-essential-5.1.48-win32.msi mysql-administrator-1.1.9-win.msi \
    mysql-connector-odbc-3.51.27-win32.msi Instalacion.htm; do
    printf 'no se abre en esta prueba\r\n' >"$CV_DIR/$f"
  done
}

# Converts text (UTF-8, LF) on stdin to what the program's files hold: CP1252
# with CR LF.
cv_to_ansi() { sed -e 's/\r$//' -e 's/$/\r/' | iconv -f UTF-8 -t CP1252; }

# Writes the settings file from the text on stdin.
cv_write_ini() { cv_to_ansi >"$CV_INI"; }

# The settings file as text (UTF-8, line ends as stored).
cv_read_ini() { iconv -f CP1252 -t UTF-8 <"$CV_INI"; }

# A value of the settings file: cv_ini_get SECTION KEY (section and key
# compared without case, as Windows does); prints nothing when missing.
cv_ini_get() {
  [ -f "$CV_INI" ] || return 0
  cv_read_ini | tr -d '\r' | awk -v sec="$1" -v key="$2" '
    BEGIN { sec = tolower(sec); key = tolower(key) }
    /^[ \t]*\[/ { s = $0; sub(/^[ \t]*\[/, "", s); sub(/\].*$/, "", s); insec = (tolower(s) == sec); next }
    insec {
      i = index($0, "="); if (i == 0) next
      k = substr($0, 1, i - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (tolower(k) == key) { print substr($0, i + 1); exit }
    }'
}

# Checks the whole settings file, byte for byte, against the text on stdin.
cv_expect_ini() {
  local want
  want=$(mktemp)
  cv_to_ansi >"$want"
  cv_expect_file "Calverin.ini ($CV_DIR_WIN)" "$want" "$CV_INI"
  rm -f "$want"
}

# A CP1252 file as UTF-8 text with its CRs shown, each line between | marks.
cv_show_file() { iconv -f CP1252 -t UTF-8 <"$1" | sed -e 's/\r/\\r/g' -e 's/^/|/' -e 's/$/|/' || true; }

cv_expect_file() { # what expected-file found-file (both CP1252)
  if [ ! -e "$3" ]; then
    cv_fail "$1" "file missing: $3"
  elif cmp -s "$2" "$3"; then
    cv_pass "$1"
  else
    cv_fail "$1" "expected (CR shown as \\r):" "$(cv_show_file "$2")" \
      "found:" "$(cv_show_file "$3")"
  fi
}

# A file's text, its CRs dropped, against the text expected:
# cv_expect_file_text WHAT EXPECTED FILE
cv_expect_file_text() { cv_expect_eq "$1" "$2" "$(tr -d '\r' <"$3" 2>/dev/null)"; }

# Starts the program in the background, from C:\ (not its own folder: it has
# to make its folder the working folder itself). Extra arguments go to it.
cv_start() {
  [ -n "$CV_DIR_WIN" ] || cv_die "cv_start before cv_install"
  (cd "$WINEPREFIX/drive_c" && exec wine "$CV_EXE_WIN" "$@" </dev/null >>"$CV_OUT/program.log" 2>&1) &
  CV_PID=$!
  cv_log "started $CV_EXE_WIN (pid $CV_PID)"
}

cv_alive() { [ -n "$CV_PID" ] && kill -0 "$CV_PID" 2>/dev/null; }

# Fails (once) when Wine's log of the program shows that it crashed.
CV_CRASHED=0
cv_check_crash() {
  local line
  [ "$CV_CRASHED" = 0 ] || return 0
  line=$(grep -a -m1 -E '[Uu]nhandled (page fault|exception)' "$CV_OUT/program.log" 2>/dev/null || true)
  if [ -n "$line" ]; then
    CV_CRASHED=1
    cv_fail "the program crashed" "$line"
  fi
}

# Looks for the program's window, whoever started it, for at most SECONDS
# (default: one look); sets CV_WIN and returns 0 when it is there, returns 1
# and fails nothing when it is not. cv_find_window [SECONDS]
cv_find_window() {
  local t=${1:-0} i ids re
  re=$(cv_regex "$CV_CAPTION")
  for i in $(seq 0 $((t * 4))); do
    [ "$i" = 0 ] || sleep 0.25
    ids=$(xdotool search --onlyvisible --name "$re" 2>/dev/null || true)
    if [ -n "$ids" ]; then
      CV_WIN=$(printf '%s\n' "$ids" | head -n1)
      cv_log "window $CV_WIN"
      return 0
    fi
  done
  return 1
}

# Waits for the window of the program started by cv_start (default 20 s);
# sets CV_WIN. Stops the scenario when the program ends first or no window
# comes.
cv_wait_window() {
  local t=${1:-20} i
  for i in $(seq $((t * 4))); do
    cv_find_window && return 0
    cv_alive || cv_die "the program ended before showing its window" \
      "program.log: $(tail -n 20 "$CV_OUT/program.log")"
    sleep 0.25
  done
  cv_die "no window \"$CV_CAPTION\" within $t s"
}

# The window's caption as X sees it (Wine sets the name from the caption).
cv_window_name() { xdotool getwindowname "$CV_WIN"; }

# Window size in pixels: "WIDTHxHEIGHT".
cv_window_size() {
  xdotool getwindowgeometry "$CV_WIN" | sed -n 's/^ *Geometry: //p'
}

# Clicks the middle of a control given by its place in twips from the client
# area's top left corner (left top width height), 15 twips a pixel.
cv_click_twips() {
  local x=$(( ($1 + $3 / 2) / 15 )) y=$(( ($2 + $4 / 2) / 15 ))
  xdotool mousemove --window "$CV_WIN" "$x" "$y" click 1
  sleep 0.3
}

# Gives the window the keyboard focus and presses a key (default Return).
cv_key() {
  timeout 10 xdotool windowfocus --sync "$CV_WIN"
  xdotool key "${1:-Return}"
  sleep 0.3
}

cv_press_enter() { cv_key Return; }

# The step rows: caption label lblUnistal(i) at x 960, check box chkUnistal(i)
# at x 4920, both at y 1800 + 480 i; the box is 195 x 195 twips.
# A click on a box toggles its tick when the box is enabled: the click waits
# (at most 5 s) until the window shows another tick than before, so that what
# is read next comes after the click has been handled.
cv_click_step_box() {
  local before i
  cv_read_controls "before-click-$1"
  before=$(cv_ctl "$(cv_chk "$1")" marca)
  cv_click_twips 4920 $((1800 + 480 * $1)) 195 195
  for i in $(seq 10); do
    cv_read_controls "after-click-$1"
    [ "$(cv_ctl "$(cv_chk "$1")" marca)" = "$before" ] || return 0
    sleep 0.5
  done
  cv_log "the tick of box $1 did not change after the click"
}

# Runs a command until it succeeds, at most SECONDS: cv_wait_until SECONDS cmd...
cv_wait_until() {
  local t=$1 i
  shift
  for i in $(seq $((t * 4))); do
    "$@" && return 0
    sleep 0.25
  done
  "$@"
}

# Closes the window as the close button does (see the note at the top).
cv_close() { cv_key alt+F4; }

# Waits for the program to end (default 15 s); returns its exit code in
# CV_EXIT (empty for a run that the prefix started). Fails the scenario when it does not end.
cv_wait_exit() {
  local t=${1:-15} i
  for i in $(seq $((t * 4))); do
    cv_alive || break
    sleep 0.25
  done
  if cv_alive; then
    cv_fail "the program did not end within $t s"
    return 1
  fi
  cv_check_crash
  CV_EXIT=0
  # A run that the prefix started (after a restart) is no child of ours: its
  # exit code is not ours to read.
  if jobs -p | grep -qx "$CV_PID"; then
    wait "$CV_PID" || CV_EXIT=$?
    cv_log "the program ended (exit code $CV_EXIT)"
  else
    CV_EXIT=""
    cv_log "the program ended (started by the prefix: no exit code)"
  fi
  CV_PID=""
  CV_WIN=""
}

# Saves a PNG of the window (or of the X window WIN):
# $CALVERIN_WINE_DIR/screenshots/<name>[-<what>].png.  cv_screenshot [what [WIN]]
# (A window that goes away while it is being read can leave import waiting
# for ever: it gets a few seconds.)
cv_screenshot() {
  local f="$CV_SHOTS/$CV_NAME${1:+-$1}.png"
  timeout 15 import -window "${2:-$CV_WIN}" "$f" || return 1
  cv_log "screenshot $f"
}

# --- registry --------------------------------------------------------------

# Where 32-bit installers put their uninstall entries on a 64-bit Windows.
CV_UNINSTALL32='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
CV_RUN='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'

# Adds a value: cv_reg_add KEY NAME TYPE DATA [/reg:32|/reg:64]
cv_reg_add() {
  cv_wine reg add "$1" /v "$2" /t "$3" /d "$4" ${5:+"$5"} /f >>"$CV_OUT/wine.log" 2>&1 ||
    cv_die "reg add $1 /v $2 failed"
}

# Imports a .reg file (REGEDIT4 or version 5) given on stdin as UTF-8 text.
cv_reg_import() {
  local f="$CV_OUT/import-$RANDOM.reg"
  cv_to_ansi >"$f"
  cv_wine regedit /S "Z:${f//\//\\}" >>"$CV_OUT/wine.log" 2>&1 || cv_die "regedit /S $f failed"
}

# An old product's uninstall entry, where its 32-bit installer puts it.
cv_add_uninstall_entry() { # name uninstall-command
  cv_reg_add "$CV_UNINSTALL32\\$1" UninstallString REG_SZ "$2"
}

# The old driver's and the old server's uninstall entries, each running the
# stand-in uninstaller, which removes its own entry and notes its run in
# C:\standins.log ($CV_STANDINS_LOG). Sets CV_ODBC_ENTRY and CV_SERVER_ENTRY.
cv_add_standin_uninstallers() {
  local dir
  dir=$(cv_unix_path 'C:\standins')
  mkdir -p "$dir"
  cp "$CALVERIN_STANDINS_DIR/desinstala.exe" "$dir/"
  CV_STANDINS_LOG=$(cv_unix_path 'C:\standins.log')
  rm -f "$CV_STANDINS_LOG"
  CV_ODBC_ENTRY='MySQL Connector/ODBC 3.51'
  CV_SERVER_ENTRY='MySQL Servers and Clients 4.0.16'
  cv_add_uninstall_entry "$CV_ODBC_ENTRY" "C:\\standins\\desinstala.exe \"$CV_ODBC_ENTRY\""
  cv_add_uninstall_entry "$CV_SERVER_ENTRY" "C:\\standins\\desinstala.exe \"$CV_SERVER_ENTRY\""
}

# Prints a value's data (REG_SZ/REG_EXPAND_SZ as text, REG_DWORD in decimal,
# other types as in a .reg file); returns 1 when the key or value is missing.
# cv_reg_get KEY NAME [/reg:32|/reg:64]   (default /reg:32)
# Several values of one key: cv_reg_export KEY FILE [view] once (returns 1
# when the key is missing), then cv_reg_value FILE NAME for each (one Wine
# program instead of one a value).
cv_reg_get() {
  local f="$CV_OUT/export-$RANDOM.reg" st=0
  cv_reg_export "$1" "$f" "${3:-/reg:32}" || return 1
  cv_reg_value "$f" "$2" || st=$?
  rm -f "$f"
  return $st
}
cv_reg_export() { # KEY FILE [view]
  rm -f "$2"
  cv_wine reg export "$1" "Z:${2//\//\\}" "${3:-/reg:32}" /y >>"$CV_OUT/wine.log" 2>&1
}
cv_reg_value() { # FILE NAME
  local name line
  [ -f "$1" ] || return 1
  name=${2//\\/\\\\}
  name=${name//\"/\\\"}
  # Joins continued lines, then finds "name"=...
  line=$(iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' |
    grep -F -m1 "\"$name\"=" || true)
  [ -n "$line" ] || return 1
  line=${line#"\"$name\"="}
  case $line in
    \"*\")
      line=${line:1:${#line}-2}
      line=$(printf '%s' "$line" | sed -e 's/\\\\/\x01/g' -e 's/\\"/"/g' -e 's/\x01/\\/g')
      printf '%s\n' "$line" ;;
    dword:*) printf '%d\n' "0x${line#dword:}" ;;
    *) printf '%s\n' "$line" ;;
  esac
}

# cv_expect_reg WHAT KEY NAME EXPECTED [view]
cv_expect_reg() {
  local found
  if found=$(cv_reg_get "$2" "$3" "${5:-/reg:32}"); then
    if [ "$found" == "$4" ]; then cv_pass "$1"; else
      cv_fail "$1" "$2 \\ $3 (${5:-/reg:32})" "expected: [$4]" "found:    [$found]"
    fi
  else
    cv_fail "$1" "$2 \\ $3 (${5:-/reg:32})" "expected: [$4]" "found:    no such value"
  fi
}

# cv_expect_no_reg WHAT KEY NAME [view]
cv_expect_no_reg() {
  local found
  if found=$(cv_reg_get "$2" "$3" "${4:-/reg:32}"); then
    cv_fail "$1" "$2 \\ $3 (${4:-/reg:32})" "expected: no such value" "found:    [$found]"
  else
    cv_pass "$1"
  fi
}

# --- the window's controls -------------------------------------------------
#
# leecontroles.exe (tests/wine/standins) prints the window and its controls,
# one line each, tab-separated name=value fields with the caption last:
#   control id=N clase=... visible= habilitado= foco= marca= defecto= borde=
#           alinea= negrita= puntos= alto= rect=X,Y,W,H texto=...
# Control ids: Label1 1, Label2 2, Label3 3, cmdProceder 4, lblUnistal(i)
# 100+i, chkUnistal(i) 200+i; the window itself is id 0.

CV_LABEL1=1 CV_LABEL2=2 CV_LABEL3=3 CV_PROCEDER=4 CV_BARRA=5
cv_lbl() { echo $((100 + $1)); }
cv_chk() { echo $((200 + $1)); }

# Reads the window's controls into $CV_OUT/controls-<what>.txt (UTF-8) and
# makes it the file that cv_ctl and cv_ctl_text read.
cv_read_controls() {
  local exe="$CALVERIN_STANDINS_DIR/leecontroles.exe"
  [ -f "$exe" ] || cv_die "stand-in missing: $exe"
  CV_CONTROLS="$CV_OUT/controls-${1:-now}.txt"
  cv_wine "$exe" --utf8 --espera 5 >"$CV_CONTROLS" 2>>"$CV_OUT/wine.log" ||
    cv_die "leecontroles.exe could not read the window" "$(tail -n 5 "$CV_OUT/wine.log")"
}

# A field of a control as read last: cv_ctl ID FIELD (texto comes escaped).
cv_ctl() {
  awk -F '\t' -v id="id=$1" -v f="$2=" '
    $2 == id { for (i = 3; i <= NF; i++) if (index($i, f) == 1) { print substr($i, length(f) + 1); exit } }
  ' "$CV_CONTROLS"
}

# The caption of a control as read last, unescaped (CR, LF, tab, backslash).
cv_ctl_text() { cv_unescape "$(cv_ctl "$1" texto; echo .)"; }

# Undoes the escapes of leecontroles (\\ \r \n \t) in a text that ends with
# a line end and a dot (which keep $(...) from eating the text's own line ends).
cv_unescape() {
  local s=$1
  s=${s%.}
  s=${s%$'\n'}
  s=${s//\\\\/$'\x01'}
  s=${s//\\r/$'\r'}
  s=${s//\\n/$'\n'}
  s=${s//\\t/$'\t'}
  s=${s//$'\x01'/\\}
  printf '%s' "$s"
}

# The ten step rows as read last, as fields of one line:
#   ticked=  X where chkUnistal(i) is ticked         (e.g. XXXXX.....)
#   bold=    X where lblUnistal(i) is bold
#   boxes=   X where chkUnistal(i) is enabled
#   labels=  X where lblUnistal(i) is enabled
#   points=  the font sizes of lblUnistal(0..9)       (e.g. 8,8,10,8,...)
cv_steps() {
  awk -F '\t' '
    function f(name,   i) { for (i = 3; i <= NF; i++) if (index($i, name "=") == 1) return substr($i, length(name) + 2); return "" }
    $1 == "control" {
      id = substr($2, 4) + 0
      if (id >= 100 && id <= 109) { bold[id - 100] = f("negrita"); lab[id - 100] = f("habilitado"); pts[id - 100] = f("puntos") }
      if (id >= 200 && id <= 209) { tick[id - 200] = f("marca"); box[id - 200] = f("habilitado") }
    }
    END {
      for (i = 0; i <= 9; i++) {
        t = t (tick[i] == "1" ? "X" : "."); b = b (bold[i] == "1" ? "X" : ".")
        e = e (box[i] == "1" ? "X" : "."); l = l (lab[i] == "1" ? "X" : ".")
        p = p (i ? "," : "") pts[i]
      }
      print "ticked=" t " bold=" b " boxes=" e " labels=" l " points=" p
    }' "$CV_CONTROLS"
}

# Checks the fields given (any of those of cv_steps) against the rows as
# read last: cv_expect_steps WHAT ticked=XX........ bold=..X....... ...
cv_expect_steps() {
  local what=$1 all want="" f name
  shift
  all=$(cv_steps)
  local found=""
  for f in "$@"; do
    name=${f%%=*}
    want+="${want:+ }$f"
    found+="${found:+ }$(tr ' ' '\n' <<<"$all" | grep "^$name=")"
  done
  cv_expect_eq "$what" "$want" "$found"
}

# Waits until the first activation has filled Label3 (at most 10 s).
cv_wait_first_activation() {
  local i
  for i in $(seq 20); do
    cv_read_controls activation
    [ -n "$(cv_ctl "$CV_LABEL3" texto)" ] && return 0
    sleep 0.5
  done
  cv_fail "Label3 still empty 10 s after the window was shown"
}

# The program started and shown, as every run of a scenario begins: cv_start
# (with the arguments given), its window, its first activation.
cv_start_shown() {
  cv_start "$@"
  cv_wait_window
  cv_wait_first_activation
}

# --- message boxes ---------------------------------------------------------

# A regular expression that matches TEXT exactly.
cv_regex() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\\.^$*+?(){}|]/\\&/g')"; }

# Waits for a message box, a top-level window with the title TITLE (default
# 20 s); sets CV_MSGBOX to its X window and reads its controls into
# $CV_OUT/msgbox-<what>.txt. cv_wait_msgbox TITLE WHAT [SECONDS]
cv_wait_msgbox() {
  local re ids="" i
  re=$(cv_regex "$1")
  for i in $(seq $((${3:-20} * 4))); do
    ids=$(xdotool search --onlyvisible --name "$re" 2>/dev/null || true)
    [ -z "$ids" ] || break
    if ! cv_alive; then
      cv_check_crash
      cv_fail "the program ended while a message box \"$1\" was awaited"
      return 1
    fi
    sleep 0.25
  done
  if [ -z "$ids" ]; then
    cv_fail "no message box \"$1\" within ${3:-20} s"
    return 1
  fi
  CV_MSGBOX=$(printf '%s\n' "$ids" | head -n1)
  CV_MSGBOX_FILE="$CV_OUT/msgbox-$2.txt"
  cv_wine "$CALVERIN_STANDINS_DIR/leecontroles.exe" --utf8 --espera 5 --titulo "$1" \
    >"$CV_MSGBOX_FILE" 2>>"$CV_OUT/wine.log" || cv_fail "leecontroles.exe could not read the box \"$1\""
  cv_log "message box \"$1\" ($CV_MSGBOX)"
}

# The text of the message box read last (its first static control with text).
cv_msgbox_text() {
  cv_unescape "$(awk -F '\t' '$1 == "control" && $3 == "clase=STATIC" && $NF != "texto=" { print substr($NF, 7); exit }' \
    "$CV_MSGBOX_FILE"; echo .)"
}

# Clicks a button of the message box read last, by its control id (IDOK 1,
# IDCANCEL 2, IDYES 6, IDNO 7), where it is on the screen. (Keys are not
# reliable here: under Wine without a window manager a box shown in the middle
# of a run may keep the X focus on its owner, which is disabled, and Enter then
# goes nowhere; a click on the button always lands.)  cv_msgbox_click ID NAME
cv_msgbox_click() {
  local rect X Y WIDTH HEIGHT SCREEN bx by bw bh
  rect=$(awk -F '\t' -v id="id=$1" '$1 == "control" && $2 == id { for (i = 3; i <= NF; i++) if ($i ~ /^rect=/) print substr($i, 6) }' \
    "$CV_MSGBOX_FILE")
  [ -n "$rect" ] || cv_die "the message box has no $2 button" "$(cat "$CV_MSGBOX_FILE")"
  eval "$(xdotool getwindowgeometry --shell "$CV_MSGBOX")"
  IFS=, read -r bx by bw bh <<<"$rect"
  xdotool mousemove $((X + bx + bw / 2)) $((Y + by + bh / 2))
  sleep 0.2
  xdotool click 1
  sleep 0.3
  # The box goes (at most 5 s), so that what is looked for next is not it.
  cv_wait_until 5 cv__box_gone || true
}
cv__box_gone() { ! xwininfo -id "$CV_MSGBOX" 2>/dev/null | grep -q 'IsViewable'; }
cv_msgbox_ok() { cv_msgbox_click 1 OK; }

# The buttons of the message box read last: their ids, in one line
# ("1" for OK, "6 7" for Yes and No), and the id of its default button.
cv_msgbox_buttons() { awk -F '\t' '$1 == "control" && $3 == "clase=BUTTON" { printf "%s%s", (n++ ? " " : ""), substr($2, 4) }' "$CV_MSGBOX_FILE"; }
cv_msgbox_default() {
  awk -F '\t' '$1 == "control" && $3 == "clase=BUTTON" { for (i = 4; i <= NF; i++) if ($i == "defecto=1") print substr($2, 4) }' \
    "$CV_MSGBOX_FILE"
}

# Closes the message box read last with the answer that changes nothing: OK
# when it has one, else No, else Cancel.
cv_msgbox_close() {
  case " $(cv_msgbox_buttons) " in
    *" 1 "*) cv_msgbox_click 1 OK ;;
    *" 7 "*) cv_msgbox_click 7 No ;;
    *) cv_msgbox_click 2 Cancel ;;
  esac
}

# Checks that the message box read last asks Yes or No, with No as its
# default button, and that its text holds each FRAGMENT given:
# cv_expect_yesno WHAT FRAGMENT...   (returns 1 when it does not)
cv_expect_yesno() {
  local what=$1 f text falta=""
  shift
  text=$(cv_msgbox_text)
  for f in "$@"; do
    [[ $text == *"$f"* ]] || falta+="${falta:+, }[$f]"
  done
  if [ "$(cv_msgbox_buttons)" = "6 7" ] && [ "$(cv_msgbox_default)" = 7 ] && [ -z "$falta" ]; then
    cv_pass "$what: a box Yes/No (default No) that says: $*"
    return 0
  fi
  cv_fail "$what: a box Yes/No (default No) that says: $*" \
    "buttons: [$(cv_msgbox_buttons)] (6 Yes, 7 No, 1 OK), default [$(cv_msgbox_default)]" \
    "${falta:+missing: $falta}" "text: [$(cv_visible "$text")]"
  return 1
}

# Answers Yes to the message box read last once cv_expect_yesno holds for it
# (WHAT FRAGMENT...); otherwise closes it as cv_msgbox_close does and returns 1.
cv_msgbox_yes() {
  if cv_expect_yesno "$@"; then
    cv_msgbox_click 6 Yes
    return 0
  fi
  cv_msgbox_close
  return 1
}
# Answers No, after the same check; a box without No is closed as
# cv_msgbox_close does, and 1 returned.
cv_msgbox_no() {
  local r=0
  cv_expect_yesno "$@" || r=1
  cv_msgbox_close
  return "$r"
}

# A message box with its text checked, then closed with OK:
# cv_expect_msgbox TITLE WHAT TEXT [SECONDS]   (default 30 s)
cv_expect_msgbox() {
  cv_wait_msgbox "$1" "$2" "${4:-30}" || return 1
  cv_expect_eq "$2: text of the box \"$1\"" "$3" "$(cv_msgbox_text)"
  cv_msgbox_ok
}

# The end of an automatic run: the "Fin" box says "Proceso terminado", OK
# closes it, and the program ends. cv_wait_end WHAT [SECONDS]   (default 60 s
# for the box; the program then has 20 s to end)
cv_wait_end() {
  cv_expect_msgbox Fin "end-$1" "Proceso terminado" "${2:-60}"
  cv_wait_exit 20
}

# Presses "&Iniciar" (Enter) and waits for the run's end as cv_wait_end does.
# cv_run_to_end WHAT [SECONDS]
cv_run_to_end() {
  cv_press_enter
  cv_wait_end "$@"
}

# A MariaDB server of the scenario's own, in $CV_OUT/mariadb, stopped when the
# scenario ends, also when it fails; the program's ODBC driver is registered
# for it (ODBCSYSINI), and the stand-ins that talk to a server find it
# (CALVERIN_PUERTO). Sets srv (its folder) and port. More options for the
# server in CALVERIN_MARIADB_OPCIONES (see mariadb-start.sh).
cv_servidor_propio() {
  srv="$CV_OUT/mariadb"
  cv_at_exit '"$CV_LIB_DIR/mariadb-stop.sh" "$srv" >/dev/null 2>&1'
  "$CV_LIB_DIR/mariadb-start.sh" "$srv" >"$CV_OUT/mariadb-start.log" 2>&1 ||
    cv_die "MariaDB did not start" "$(cat "$CV_OUT/mariadb-start.log")"
  export ODBCSYSINI=$srv
  port=$(cat "$srv/puerto")
  export CALVERIN_PUERTO=$port
}

# The settings file of a server in manual mode at step 0, whose database
# server listens on 127.0.0.1 at the port given: the program's runs of one
# step. cv_ini_servidor_manual PORT
cv_ini_servidor_manual() {
  cv_write_ini <<INI
[Programa]
Proceso actual=0
Proceso automático=N
Es servidor=S
[BaseDatos]
Servidor=127.0.0.1
Puerto=$1
INI
}

# --- root's password dialog (step 8) -----------------------------------------

# Waits for the dialog "Contraseña de root" (default 20 s), a top-level window
# of its own; sets CV_DLG. cv_wait_password_dialog WHAT [SECONDS]
CV_DLG=""
cv_wait_password_dialog() {
  local re ids="" i
  re=$(cv_regex 'Contraseña de root')
  for i in $(seq $((${2:-20} * 4))); do
    ids=$(xdotool search --onlyvisible --name "$re" 2>/dev/null || true)
    [ -z "$ids" ] || break
    if ! cv_alive; then
      cv_check_crash
      cv_fail "the program ended while the password dialog was awaited ($1)"
      return 1
    fi
    sleep 0.25
  done
  [ -n "$ids" ] || { cv_fail "no password dialog ($1) within ${2:-20} s"; return 1; }
  CV_DLG=$(printf '%s\n' "$ids" | head -n1)
  cv_log "password dialog ($1): $CV_DLG"
}
# Types into the dialog's focused field; presses a key (xdotool's names:
# Tab, Return, Escape) in the dialog.
cv_dialog_type() { timeout 10 xdotool windowfocus --sync "$CV_DLG"; xdotool type --delay 30 -- "$1"; sleep 0.2; }
cv_dialog_key() { timeout 10 xdotool windowfocus --sync "$CV_DLG"; xdotool key "$1"; sleep 0.3; }
# Cancels the dialog and closes the box that says root stays closed.
cv_cancel_password() { # what
  cv_wait_password_dialog "$1" 60 || return 1
  cv_dialog_key Escape
  cv_wait_msgbox 'Atención' "$1-no-password" 20 || return 1
  cv_msgbox_ok
  cv_wait_gone 'Atención'
}

# Waits until no window with the caption shows (a box just answered may take
# a moment to go), at most SECONDS (default 10).  cv_wait_gone CAPTION [SECONDS]
cv_wait_gone() {
  cv_wait_until "${2:-10}" cv__gone "$1"
}
cv__gone() { ! xdotool search --onlyvisible --name "$(cv_regex "$1")" >/dev/null 2>&1; }

# --- start and end ---------------------------------------------------------

# A command that cv_end runs at exit, pass or fail, before the prefix and the
# display are stopped (servers the scenario started, say).
CV_AT_EXIT=()
cv_at_exit() { CV_AT_EXIT+=("$1"); }

cv__on_err() {
  printf 'ERROR: command failed (status %s) at %s line %s: %s\n' "$1" "$CV_NAME" "$2" "$3"
}

cv_begin() {
  : "${CALVERIN_EXE:?CALVERIN_EXE: the Calverin.exe under test}"
  [ -f "$CALVERIN_EXE" ] || { echo "FAIL: no program at $CALVERIN_EXE"; exit 1; }
  CV_OUT="$CALVERIN_WINE_DIR/scenarios/$CV_NAME"
  CV_SHOTS="$CALVERIN_WINE_DIR/screenshots"
  # An earlier run of this scenario that was killed may have left its display.
  if [ -f "$CV_OUT/xvfb.pid" ] && [ "$(cat /proc/"$(cat "$CV_OUT/xvfb.pid")"/comm 2>/dev/null)" = Xvfb ]; then
    kill "$(cat "$CV_OUT/xvfb.pid")" 2>/dev/null || true
  fi
  rm -rf "$CV_OUT"
  mkdir -p "$CV_OUT" "$CV_SHOTS"
  rm -f "$CV_SHOTS/$CV_NAME"-*.png
  trap 'cv__on_err $? $LINENO "$BASH_COMMAND"' ERR
  trap 'cv_end' EXIT
  cv_log "scenario $CV_NAME: logs in $CV_OUT"
  cv_start_xvfb
  cv_make_prefix
}

# Stops everything the scenario started and gives the verdict. Runs at exit.
cv_end() {
  local status=$?
  [ "$CV_ENDED" = 1 ] && return
  CV_ENDED=1
  trap - ERR
  set +e
  cv_check_crash
  if [ "$CV_FAILS" -gt 0 ] || [ "$status" -ne 0 ]; then
    if [ -n "$CV_WIN" ] && cv_alive; then
      timeout 15 import -window "$CV_WIN" "$CV_SHOTS/$CV_NAME-failed.png" 2>/dev/null &&
        cv_log "screenshot at failure: $CV_SHOTS/$CV_NAME-failed.png"
    fi
    if [ -s "$CV_OUT/program.log" ]; then
      cv_log "program.log (last lines):"
      tail -n 20 "$CV_OUT/program.log" | sed 's/^/    /'
    fi
  fi
  local c
  for c in "${CV_AT_EXIT[@]}"; do eval "$c"; done
  cv_stop_prefix
  cv_stop_xvfb
  if [ "$CV_FAILS" -eq 0 ] && [ "$status" -eq 0 ]; then
    cv_log "PASS $CV_NAME: $CV_CHECKS checks in $(( (${EPOCHREALTIME/[.,]/} - CV_T0) / 1000000 )) s"
    exit 0
  fi
  if [ "$status" -ne 0 ]; then
    cv_log "FAILED $CV_NAME: stopped early (status $status); $CV_FAILS of $CV_CHECKS checks failed before; $(( (${EPOCHREALTIME/[.,]/} - CV_T0) / 1000000 )) s"
  else
    cv_log "FAILED $CV_NAME: $CV_FAILS of $CV_CHECKS checks failed; $(( (${EPOCHREALTIME/[.,]/} - CV_T0) / 1000000 )) s"
  fi
  cv_log "logs: $CV_OUT"
  exit 1
}
