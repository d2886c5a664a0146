#!/usr/bin/env bash
# Makes this build's template Wine prefix and starts its wineserver, kept alive
# for the test run (wine-cleanup.sh stops it).
set -eu
[ $# -ge 1 ] && CALVERIN_WINE_DIR=$1
. "$(dirname "$0")/wine-env.sh"
mkdir -p "$CALVERIN_WINE_DIR"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  rm -rf "$WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1 </dev/null
  wineserver -w
fi
# Keep the server alive; warm it up with output that no reader waits on.
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null
echo "prefix ready: $WINEPREFIX"
