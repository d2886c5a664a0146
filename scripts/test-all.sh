#!/usr/bin/env bash
# The test command: everything that proves Calverin, on a Debian 12 machine.
#
#   scripts/test-all.sh [preset...]     (default: native sanitizers windows windows-i686)
#
# Installs the Debian packages it needs when some are missing (root, network),
# then for each preset configures, builds and runs its tests with ctest:
#   native        the core and its unit tests over the fakes (Linux g++)
#   sanitizers    the same unit tests built with clang under AddressSanitizer
#                 and UndefinedBehaviorSanitizer, and short runs of the fuzzers
#   windows       Calverin.exe x86_64, the adapters' tests and the scenarios
#                 that drive the program, under Wine and Xvfb
#   windows-i686  Calverin.exe as users get it: built and checked, not run
# Ends with a summary and exits non-zero when anything failed.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. scripts/lib-install.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native sanitizers windows windows-i686)
t_start=$SECONDS

if ! calverin_install_packages; then
  echo "FAILED: the packages could not be installed; nothing was built or tested."
  exit 1
fi

mkdir -p build/logs

# Runs a command with its output on screen and at the end of a log file;
# returns the command's status.
step() { # log command...
  local log=$1; shift
  echo "\$ $*" | tee -a "$log"
  "$@" </dev/null 2>&1 | tee -a "$log"
  return "${PIPESTATUS[0]}"
}

declare -A verdict seconds
total_passed=0 total_failed=0 any_failed=0
for p in "${presets[@]}"; do
  log=build/logs/$p.log
  : >"$log"
  t=$SECONDS
  echo
  echo "======== $p: configure, build, test (log: $log) ========"
  if ! step "$log" cmake --preset "$p"; then
    verdict[$p]="FAILED to configure"
  elif ! step "$log" cmake --build --preset "$p"; then
    verdict[$p]="FAILED to build"
  else
    step "$log" ctest --preset "$p" --timeout 300
    status=$?
    # ctest's closing line: "NN% tests passed, F tests failed out of T"
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1)
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    n=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    if [ -z "$line" ]; then
      verdict[$p]="FAILED: ctest ran no test (status $status)"
    else
      total_passed=$((total_passed + n - f))
      total_failed=$((total_failed + f))
      if [ "$status" -eq 0 ] && [ "$f" -eq 0 ]; then
        verdict[$p]="passed: $n tests"
      else
        verdict[$p]="FAILED: $f of $n tests failed"
      fi
    fi
  fi
  seconds[$p]=$((SECONDS - t))
  case ${verdict[$p]} in passed*) ;; *) any_failed=1 ;; esac
done

echo
echo "======== Summary ($((SECONDS - t_start)) s) ========"
for p in "${presets[@]}"; do
  printf '  %-13s %-40s %5s s\n' "$p" "${verdict[$p]}" "${seconds[$p]}"
  # The names of the tests that failed, as ctest lists them.
  sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "build/logs/$p.log" |
    sed -n 's/^[[:space:]]*[0-9]* - /                  /p'
done
echo
echo "  Logs of each preset:   build/logs/<preset>.log"
echo "  ctest's detailed log:  build/<preset>/Testing/Temporary/LastTest.log"
for p in "${presets[@]}"; do
  if [ -d "build/$p/wine" ]; then
    echo "  Screenshots ($p):  build/$p/wine/screenshots/"
    echo "  Scenario logs ($p): build/$p/wine/scenarios/<scenario>/"
  fi
done
echo
echo "$total_passed passed, $total_failed failed"
exit $any_failed
