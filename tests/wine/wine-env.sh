# Sourced by the Wine scripts: the environment every Wine run here uses.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
: "${CALVERIN_WINE_DIR:=${PWD}/wine}"
# $CALVERIN_WINE_DIR/template: the pristine prefix that wine-setup.sh makes
# once; scenarios copy it to prefixes of their own.
# $CALVERIN_WINE_DIR/prefix: a fresh copy of it per test run, for the
# GoogleTest programs (wine-run.sh).
# Always this build's own: never a prefix that the caller's shell names.
WINEPREFIX=${CALVERIN_WINE_DIR}/prefix
export CALVERIN_WINE_DIR WINEPREFIX
# ODBC under Wine reaches the host's unixODBC: the drivers it knows are those
# of the test server's folder (mariadb-start.sh), never /etc.
export ODBCSYSINI=${CALVERIN_WINE_DIR}/mariadb

# Wine's loader (Debian's, with no preloader) sits at a fixed address, and the
# kernel starts its heap anywhere in the gigabyte above it. Now and then the
# heap covers 0x7ffe0000, where Wine maps the shared user data, and the
# program dies at once ("failed to map the shared user data: c0000018").
# Without address randomisation the heap stays next to the loader. Scripts
# that start Wine programs run themselves again that way, once:
#   wine_without_aslr "$0" "$@"
wine_without_aslr() {
  if (( (0x$(cat /proc/$$/personality) & 0x0040000) == 0 )); then
    exec setarch "$(uname -m)" -R "$@"
  fi
}
