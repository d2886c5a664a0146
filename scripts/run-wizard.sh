#!/usr/bin/env bash
# The run command: Calverin on a prepared Windows machine (a Wine prefix).
#
#   scripts/run-wizard.sh
#
# Installs the Debian packages it needs when some are missing (root, network),
# builds Calverin.exe (preset windows), prepares a Wine machine in
# build/demo/prefix with the program in C:\Calverin\, and opens the wizard's
# window. It leaves a screenshot of the window at build/demo/calverin.png.
#
# Without a display (no DISPLAY, or one that does not answer) the window opens
# on a display of its own (Xvfb): the script takes the screenshot, closes the
# window and shows what the program left. With a display it opens there and
# the script waits until you close the window.
set -eEuo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. scripts/lib-install.sh
calverin_install_packages

echo "== building Calverin.exe (preset windows)"
mkdir -p build/logs
cmake --preset windows >build/logs/run-wizard-configure.log 2>&1 ||
  { cat build/logs/run-wizard-configure.log; exit 1; }
# The program, and the reader of its window that tells when it is ready.
cmake --build --preset windows --target Calverin leecontroles

demo=$root/build/demo
mkdir -p "$demo"
"$root/tests/wine/make-template.sh" "$demo/template"

# The wizard's look and clicks come from the scenarios' library.
user_display=${DISPLAY:-}
export CALVERIN_WINE_DIR=$demo CALVERIN_EXE=$root/build/windows/Calverin.exe
export CALVERIN_STANDINS_DIR=$root/build/windows/standins
export CALVERIN_KEEP_PREFIX=1
CV_NAME=demo
. "$root/tests/wine/lib.sh"
CV_OUT=$demo/logs
rm -rf "$CV_OUT"
mkdir -p "$CV_OUT"

finish() {
  local status=$?
  set +e
  cv_stop_prefix
  cv_stop_xvfb
  [ "$status" -eq 0 ] || echo "FAILED (status $status); logs in $CV_OUT"
  exit "$status"
}
trap finish EXIT

if [ -n "$user_display" ] && DISPLAY=$user_display timeout 5 xdpyinfo >/dev/null 2>&1; then
  export DISPLAY=$user_display
  own_display=0
  echo "== using your display $DISPLAY"
else
  own_display=1
  cv_start_xvfb
fi

echo "== preparing the Windows machine $demo/prefix"
cv_make_prefix "$demo/prefix"
cv_install 'C:\Calverin'

echo "== starting $CV_EXE_WIN"
cv_start
cv_wait_window
cv_wait_first_activation
sleep 0.5
import -window "$CV_WIN" "$demo/calverin.png"
echo "== screenshot: $demo/calverin.png"

if [ "$own_display" = 1 ]; then
  cv_close
  cv_wait_exit 20
else
  echo "== close the wizard's window to end"
  while cv_alive; do sleep 0.5; done
  wait "$CV_PID" || true
  CV_PID=""
fi

echo "== the settings file C:\\Calverin\\Calverin.ini:"
if [ -f "$CV_INI" ]; then cv_read_ini | tr -d '\r' | sed 's/^/   /'; else echo "   (none)"; fi
if run=$(cv_reg_get "$CV_RUN" Calverin); then
  echo "== auto-start value $CV_RUN\\Calverin: $run"
else
  echo "== no auto-start value $CV_RUN\\Calverin"
fi
echo "== the machine stays in $demo/prefix (WINEPREFIX=$demo/prefix wine ...)"
