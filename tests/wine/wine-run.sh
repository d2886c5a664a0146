#!/usr/bin/env bash
# Runs a Windows program under Wine in this build's prefix (the cross-compiling
# emulator of ctest). stdin/stdout/stderr are the caller's; the wineserver was
# started by wine-setup.sh, so it does not hold the caller's pipes open.
# Windows that the program opens go to the display of wine-setup.sh.
set -u
. "$(dirname "$0")/wine-env.sh"
if [ -s "$CALVERIN_WINE_DIR/xvfb.display" ]; then
  export DISPLAY=":$(head -n1 "$CALVERIN_WINE_DIR/xvfb.display")"
fi
exec wine "$@"
