#!/usr/bin/env bash
# Runs a Windows program under Wine in this build's prefix (the cross-compiling
# emulator of ctest). stdin/stdout/stderr are the caller's; the wineserver was
# started by wine-setup.sh, so it does not hold the caller's pipes open.
set -u
. "$(dirname "$0")/wine-env.sh"
exec wine "$@"
