#!/usr/bin/env bash
# The run command: the whole upgrade of a server machine, in a few minutes.
#
#   scripts/run-wizard.sh
#
# Installs the Debian packages it needs when some are missing (root, network),
# builds Calverin.exe and the stand-ins (preset windows), prepares the server
# machine of the tests (tests/wine/maquina.sh) as a Wine prefix in
# build/demo/prefix: the program in C:\Calverin\ with the packages and the
# installation guide, the old products' uninstall entries, the old data folder,
# and a MariaDB server playing the old server with the application's
# databases. Then it runs the whole upgrade in automatic mode with a real
# window, as a user would: "&Iniciar", the restart, "&Iniciar" again, root's
# password, the last box. It answers every box and the password dialog
# itself.
#
# The window opens on your display when DISPLAY names one that answers (keep
# hands off the mouse while it runs), otherwise on a display of its own (Xvfb).
#
# At the end it prints what it checked (the databases, tables and rows of the
# old server found in the new one, the files copied, root's login from
# another machine, the data sources) and leaves in build/demo/:
#   paso-0.png ... paso-9.png   the window at each step
#   pasos.png                   the ten of them on one sheet
#   screenshots/                every other screenshot (installer windows, boxes)
#   logs/                       what the run wrote (Calverin.log: the program's own log)
#   prefix/                     the machine, for a look around:
#                               WINEPREFIX=$PWD/build/demo/prefix wine regedit
# It stops everything it started (servers, Wine, its display), also when it
# fails; it exits non-zero when a check failed.
set -eEuo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
demo=$root/build/demo
export CALVERIN_WINE_DIR=$demo
. "$root/tests/wine/wine-env.sh"
# Once, before anything is built (see wine-env.sh).
wine_without_aslr "$0" "$@"

. scripts/lib-install.sh
calverin_install_packages
command -v montage >/dev/null || { echo "ImageMagick's montage is missing (package imagemagick)" >&2; exit 1; }

echo "== building Calverin.exe and the stand-ins (preset windows)"
mkdir -p build/logs "$demo"
cmake --preset windows >build/logs/run-wizard-configure.log 2>&1 ||
  { cat build/logs/run-wizard-configure.log; exit 1; }
cmake --build --preset windows --target Calverin leecontroles paquete desinstala mysqldump mysqlcliente \
  anotaarranque setupodbc >build/logs/run-wizard-build.log 2>&1 ||
  { tail -n 40 build/logs/run-wizard-build.log; exit 1; }
"$root/tests/wine/make-template.sh" "$demo/template"

user_display=${DISPLAY:-}
export CALVERIN_EXE=$root/build/windows/Calverin.exe
export CALVERIN_STANDINS_DIR=$root/build/windows/standins
export CALVERIN_KEEP_PREFIX=1
CV_NAME=demo
. "$root/tests/wine/lib.sh"
. "$root/tests/wine/maquina.sh"
CV_OUT=$demo/logs
CV_SHOTS=$demo/screenshots
rm -rf "$CV_OUT" "$CV_SHOTS" "$demo"/paso-*.png "$demo/pasos.png"
mkdir -p "$CV_OUT" "$CV_SHOTS"

# At the end, pass or fail: the library's own end stops the vigia, the
# servers, Wine (the prefix stays) and the display of our own, and gives the
# verdict.
trap 'cv__on_err $? $LINENO "$BASH_COMMAND"' ERR
trap 'cv_end' EXIT

if [ -n "$user_display" ] && DISPLAY=$user_display timeout 5 xdpyinfo >/dev/null 2>&1; then
  export DISPLAY=$user_display
  echo "== the window opens on your display $DISPLAY: keep hands off the mouse and keys"
else
  cv_start_xvfb
  echo "== no display of yours: the window opens on a display of its own ($DISPLAY)"
fi

echo "== preparing the server machine in $demo/prefix"
# The dump and the restore of the demo's few rows take less than a second: the
# stand-ins are held a few seconds at the third database (see the watcher
# below) so that the window is seen telling how a long one goes. Before the
# prefix starts, so that every program of it has the variable.
export CALVERIN_PAUSAS='C:\standins\pedidos'
mq_carpetas "$demo/servidores"
cv_make_prefix "$demo/prefix"
mq_maquina_servidor
echo "   old server (MariaDB) on 127.0.0.1:$MQ_PUERTO: $(cut -d. -f1 "$CV_OUT/cifras-viejo.txt" | sort -u | wc -l) databases, $(wc -l <"$CV_OUT/cifras-viejo.txt") tables"
echo "   C:\\Calverin: $(cd "$CV_DIR" && ls | tr '\n' ' ')"
echo "   uninstall entries: $MQ_ODBC_VIEJO; $MQ_SERVIDOR_VIEJO"

# The watcher: when the dump, then the restore, stops at its point, it waits
# for the status line to have been refreshed and the time left to be told
# (the bar under it shows the share), takes the window, and lets the
# stand-in go on; bounded, and every stop is let go at the end whatever
# happens, so the run never waits for it.
vela() { # POINT WHAT
  local i=0 X="" Y="" WIDTH="" HEIGHT="" SCREEN="" WINDOW="" otra
  until [ -f "$MQ_PEDIDOS/en-pausa-$1" ]; do
    i=$((i + 1)); [ $i -lt 1200 ] || return 0
    sleep 0.25
  done
  sleep 4.5
  if cv_find_window && eval "$(xdotool getwindowgeometry --shell "$CV_WIN" 2>/dev/null)" && [ -n "$WIDTH" ]; then
    # The script's console window stands over the wizard's: it goes beside it.
    for otra in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
      [ "$otra" = "$CV_WIN" ] && continue
      echo "$(date +%T) $2: beside the window: $otra $(xdotool getwindowname "$otra" 2>/dev/null || true)" \
        >>"$CV_OUT/vela.log"
      xdotool windowmove "$otra" "$((X + WIDTH + 20))" "$Y" 2>/dev/null || true
    done
    sleep 0.5
    mq_foto "$2" || true
  fi
  rm -f "$MQ_PEDIDOS/en-pausa-$1" "$MQ_PEDIDOS/pausa-$1"
}
: >"$MQ_PEDIDOS/pausa-respaldo-datos2"
: >"$MQ_PEDIDOS/pausa-restaura-datos2"
(vela respaldo-datos2 respaldo-en-curso; vela restaura-datos2 restauracion-en-curso) &
vigilante=$!
cv_at_exit 'kill $vigilante 2>/dev/null || true; rm -f "$MQ_PEDIDOS"/pausa-* "$MQ_PEDIDOS"/en-pausa-*'

echo "== the upgrade, automatic, across the restart"
mq_corre_servidor
echo "== what the machine holds now"
mq_revisa_servidor

# The step captions, from the window as read last.
nombres=()
for i in 0 1 2 3 4 5 6 7 8 9; do nombres+=("$(cv_ctl_text "$(cv_lbl "$i")")"); done
hoja=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  f="$CV_SHOTS/demo-paso-$i.png"
  # The dump and the restore as they go, when the watcher took them.
  case $i in
    0) [ -s "$CV_SHOTS/demo-respaldo-en-curso.png" ] && f="$CV_SHOTS/demo-respaldo-en-curso.png" ;;
    8) [ -s "$CV_SHOTS/demo-restauracion-en-curso.png" ] && f="$CV_SHOTS/demo-restauracion-en-curso.png" ;;
  esac
  [ -s "$f" ] || continue
  cp "$f" "$demo/paso-$i.png"
  hoja+=(-label "$i  ${nombres[$i]//%/%%}" "$demo/paso-$i.png")
done
if [ ${#hoja[@]} -gt 0 ]; then
  letra=()
  montage -list font 2>/dev/null | grep -q 'Font: DejaVu-Sans$' && letra=(-font DejaVu-Sans)
  montage "${letra[@]}" -pointsize 14 -background '#e0e0e0' "${hoja[@]}" \
    -tile 5x -geometry '+6+6' "$demo/pasos.png"
fi

echo
echo "== checked"
awk '{ split($1, p, "."); b[p[1]]; t++; r += $2 } END {
       n = 0; for (x in b) n++
       printf "   %d databases, %d tables, %d rows: counts and every row'"'"'s bytes, old server against new\n", n, t, r }' \
  "$CV_OUT/cifras-viejo.txt"
echo "   $(cut -d. -f1 "$CV_OUT/cifras-viejo.txt" | sort -u | tr '\n' ' ')"
echo "   ${#MQ_COPIADOS[@]} report and image files compared byte for byte with the old data folder"
echo "   root from another machine (over 127.0.0.1) with the password typed at step 8: $(mq_login "$MQ_CLAVE")"
echo "   data sources: myodbc3-test (datos1), Zorbeta Reportes (zorbetareportes)"
if [ -s "$CV_OUT/Calverin.log" ]; then
  echo "   the program's log: $CV_OUT/Calverin.log ($(wc -l <"$CV_OUT/Calverin.log") lines: each step's start and" \
    "end, the command lines and their exit codes, the boxes and their answers; no password)"
fi
echo "   $CV_CHECKS checks, $CV_FAILS failed"
echo "== the window at each step: $demo/paso-0.png ... paso-9.png; all on one sheet: $demo/pasos.png"
echo "== the machine stays in $demo/prefix (WINEPREFIX=$demo/prefix wine regedit)"
