#!/usr/bin/env bash
# Keeps the desktop of the prefix $WINEPREFIX open, with its desktop process
# (explorer.exe /desktop) running, until the prefix's wineserver is stopped.
# Run it after the wineserver is up, with DISPLAY set.
#
# Why: Wine closes a desktop one second after the last program that uses it
# has ended, and its explorer.exe quits. The next program that opens a window
# then starts explorer.exe again and waits for it 10 s at most; on a busy
# machine explorer takes longer, the program goes on without a display
# driver ("The explorer process failed to start.") and every CreateWindowEx
# fails (ERROR_INVALID_WINDOW_HANDLE). Test programs that run one after the
# other saw the desktop close and start again between nearly every two runs.
# Here a cmd.exe that waits for commands on a pipe that never ends stays on
# the desktop, so explorer.exe starts once, here, and stays; and, started
# with no output of ours, it holds no pipe of a test (see the pipe trap in
# wine-notes.md).
#
# usage: hold-desktop.sh DIR     (DIR: where its pipe and log go)
set -eu
dir=$1
fifo=$dir/desktop-hold.fifo
log=$dir/desktop-hold.log
rm -f "$fifo" "$log"
mkfifo "$fifo"
# cmd.exe holds the pipe open for writing too, so it never reads its end;
# `ver` first, so that its log shows when it runs.
setsid wine cmd /q /k ver <>"$fifo" >"$log" 2>/dev/null &
for _ in $(seq 600); do [ -s "$log" ] && break; sleep 0.1; done
[ -s "$log" ] || { echo "the desktop's keeper (cmd.exe) did not start"; exit 1; }

# An explorer.exe /desktop of this prefix is running.
desktop_up() {
  local p
  for p in $(pgrep -x explorer.exe); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

# A program with a window starts explorer.exe when it is not running and
# waits for it: rundll32 makes its own (hidden) window before it calls the
# function named, here one without effects. Then the desktop must still have
# its explorer.exe after the second in which an unheld desktop closes.
for _ in 1 2 3 4 5; do
  timeout 60 wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
  sleep 2
  desktop_up && exit 0
done
echo "the desktop of $WINEPREFIX has no explorer.exe"
exit 1
