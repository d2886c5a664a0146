#!/usr/bin/env bash
# Stops the wineserver of this build's template prefix.
set -u
[ $# -ge 1 ] && CALVERIN_WINE_DIR=$1
. "$(dirname "$0")/wine-env.sh"
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
exit 0
