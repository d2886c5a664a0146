#!/usr/bin/env bash
# Stops what the Wine tests of this build left running: the wineserver of the
# GoogleTest prefix, the display of wine-setup.sh, and the prefixes and
# displays of scenarios that were stopped before they could clean up.
set -u
[ $# -ge 1 ] && CALVERIN_WINE_DIR=$1
. "$(dirname "$0")/wine-env.sh"

stop_server() { # prefix
  [ -f "$1/system.reg" ] || return 0
  WINEPREFIX=$1 timeout 30 wineserver -k </dev/null >/dev/null 2>&1
  WINEPREFIX=$1 timeout 30 wineserver -w </dev/null >/dev/null 2>&1
}

stop_xvfb() { # pid file
  local pid
  [ -f "$1" ] || return 0
  pid=$(cat "$1")
  # Only an Xvfb of ours: the number may have been reused since.
  if [ -n "$pid" ] && [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = Xvfb ]; then
    kill "$pid" 2>/dev/null
  fi
  rm -f "$1"
}

stop_server "$WINEPREFIX"
stop_xvfb "$CALVERIN_WINE_DIR/xvfb.pid"
rm -f "$CALVERIN_WINE_DIR/xvfb.display" "$CALVERIN_WINE_DIR"/desktop-hold.*
for p in "$CALVERIN_WINE_DIR"/run/*/; do
  [ -d "$p" ] || continue
  stop_server "${p%/}"
  rm -rf "${p%/}"
done
for f in "$CALVERIN_WINE_DIR"/scenarios/*/xvfb.pid; do
  [ -f "$f" ] && stop_xvfb "$f"
done
# The MariaDB servers of scenarios that ctest stopped at their time limit:
# it kills a test whole, its clean-up with it (every scenario has ended
# when this runs).
while IFS= read -r -d '' f; do
  "$(dirname "$0")/mariadb-stop.sh" "$(dirname "$f")"
done < <(find "$CALVERIN_WINE_DIR/scenarios" -name mysqld.pid -print0 2>/dev/null)
exit 0
