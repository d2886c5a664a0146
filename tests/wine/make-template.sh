#!/usr/bin/env bash
# Makes a pristine Wine prefix at DIR (wineboot, 10-20 s) unless one is
# already there; copies of it are the test and demo machines (`cp -a`, ~2 s).
# usage: make-template.sh DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
template=$1
# Bumped whenever what is made here changes: older templates are made again.
version=2
if [ "$(cat "$template/.calverin-ready" 2>/dev/null)" = "$version" ]; then
  exit 0
fi
rm -rf "$template"
mkdir -p "$(dirname "$template")"
echo "making the template prefix $template"
# All output to a file: the prefix's services must hold no pipe of ours.
log="$(dirname "$template")/wineboot.log"
if ! WINEPREFIX=$template timeout 240 wine wineboot -i </dev/null >"$log" 2>&1; then
  echo "wineboot failed; $log:"; tail -n 20 "$log"; exit 1
fi
# A program that crashes prints its backtrace to its error output and ends,
# instead of waiting behind Wine's crash dialog.
WINEPREFIX=$template timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
  /t REG_DWORD /d 0 /f </dev/null >>"$log" 2>&1
WINEPREFIX=$template timeout 120 wineserver -w </dev/null >/dev/null 2>&1
echo "$version" >"$template/.calverin-ready"
