#!/usr/bin/env bash
# Runs a Windows program under Wine in this build's prefix (the cross-compiling
# emulator of ctest). stdin/stdout/stderr are the caller's; the wineserver was
# started by wine-setup.sh, so it does not hold the caller's pipes open.
# Windows that the program opens go to the display of wine-setup.sh.
set -u
. "$(dirname "$0")/wine-env.sh"
wine_without_aslr "$0" "$@"
# ctest lists the GoogleTest cases (PRE_TEST discovery) when it starts, before
# the wine-setup fixture has run: on a fresh build the prefix is made here.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$CALVERIN_WINE_DIR"
  if ! "$(dirname "$0")/wine-setup.sh" "$CALVERIN_WINE_DIR" </dev/null >"$CALVERIN_WINE_DIR/wine-run-setup.log" 2>&1; then
    cat "$CALVERIN_WINE_DIR/wine-run-setup.log" >&2
    exit 1
  fi
fi
if [ -s "$CALVERIN_WINE_DIR/xvfb.display" ]; then
  export DISPLAY=":$(head -n1 "$CALVERIN_WINE_DIR/xvfb.display")"
fi
exec wine "$@"
