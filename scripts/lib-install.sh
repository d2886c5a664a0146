# Sourced by scripts/test-all.sh and scripts/run-wizard.sh: installs the Debian
# packages that building and testing Calverin need, when some are missing.
#
# Debian 12 (bookworm), as root (or with sudo), with network access to the
# Debian archive. Never installs wine32 nor adds the i386 architecture: these
# machines run no 32-bit programs, and with wine32 present the `wine`
# launcher fails for 64-bit programs too.

CALVERIN_PACKAGES=(
  wine wine64
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools
  xvfb xauth xdotool imagemagick x11-utils
  cmake g++ libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  mariadb-server mariadb-client unixodbc unixodbc-dev odbc-mariadb
)

# Prints the packages of the list that are not installed.
calverin_missing_packages() {
  local p status
  for p in "${CALVERIN_PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || echo "$p"
  done
}

calverin_install_packages() {
  local missing sudo=""
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "This needs a Debian 12 machine (apt-get and dpkg-query not found)." >&2
    return 1
  fi
  mapfile -t missing < <(calverin_missing_packages)
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
      if command -v sudo >/dev/null; then sudo=sudo; else
        echo "Missing packages: ${missing[*]}" >&2
        echo "Run as root (or install them) to go on." >&2
        return 1
      fi
    fi
    echo "== installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q || return 1
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" </dev/null || return 1
    mapfile -t missing < <(calverin_missing_packages)
    if [ ${#missing[@]} -gt 0 ]; then
      echo "Still missing after apt-get install: ${missing[*]}" >&2
      return 1
    fi
  fi
  if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
    echo "WARNING: wine32:i386 is installed. It breaks 64-bit Wine on machines without" >&2
    echo "32-bit support ('Exec format error'); remove it: apt-get remove wine32:i386" >&2
  fi
  return 0
}
