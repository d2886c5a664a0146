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
