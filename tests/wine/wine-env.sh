# Sourced by the Wine scripts: the environment every Wine run here uses.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
: "${CALVERIN_WINE_DIR:=${PWD}/wine}"
# The template prefix of this build; scenarios copy it to prefixes of their own.
: "${WINEPREFIX:=${CALVERIN_WINE_DIR}/prefix}"
export CALVERIN_WINE_DIR WINEPREFIX
