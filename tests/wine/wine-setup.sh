#!/usr/bin/env bash
# Prepares this build's Wine folder for a test run:
#  - template/: a pristine prefix, made once (wineboot, 10-20 s) and kept;
#  - prefix/: a fresh copy of it for the GoogleTest programs, with its
#    wineserver kept alive for the run (wine-cleanup.sh stops it);
#  - a display (Xvfb) for the tests that open windows: xvfb.display, xvfb.pid.
# Leftovers of an earlier run that was stopped half-way are cleared first.
set -eu
[ $# -ge 1 ] && CALVERIN_WINE_DIR=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
wine_without_aslr "$0" "$@"
mkdir -p "$CALVERIN_WINE_DIR"
"$here/wine-cleanup.sh" "$CALVERIN_WINE_DIR"

template=$CALVERIN_WINE_DIR/template
"$here/make-template.sh" "$template"
rm -rf "$WINEPREFIX"
cp -a "$template" "$WINEPREFIX"

# The display, on a number nobody uses (the server picks it).
: >"$CALVERIN_WINE_DIR/xvfb.display"
exec {fd}>"$CALVERIN_WINE_DIR/xvfb.display"
setsid Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset \
  </dev/null >"$CALVERIN_WINE_DIR/xvfb.log" 2>&1 &
echo $! >"$CALVERIN_WINE_DIR/xvfb.pid"
exec {fd}>&-
for _ in $(seq 100); do [ -s "$CALVERIN_WINE_DIR/xvfb.display" ] && break; sleep 0.1; done
[ -s "$CALVERIN_WINE_DIR/xvfb.display" ] || { echo "Xvfb did not start:"; cat "$CALVERIN_WINE_DIR/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$CALVERIN_WINE_DIR/xvfb.display")"

# Keep the server alive; warm it up with output that no reader waits on.
wineserver -p </dev/null >/dev/null 2>&1
timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1
# One desktop and one explorer.exe for the whole run, not one per test.
"$here/hold-desktop.sh" "$CALVERIN_WINE_DIR"
echo "template: $template"
echo "prefix ready: $WINEPREFIX (display $DISPLAY)"
