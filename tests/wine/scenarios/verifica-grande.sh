#!/usr/bin/env bash
# The window answers while a large dump is verified: step 1 alone over a dump
# of 2.5 GB, against the test run's MariaDB server. The close button (Alt+F4),
# pressed a moment after "&Iniciar", ends the program at once, long before the
# reading would end (timed by a whole verification of the same dump first).
# What the status shows while reading is proven by the native tests.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
puerto=$(cat "$CALVERIN_WINE_DIR/mariadb/puerto")
cv_ini_servidor_manual "$puerto"
# The dump: one database, then about 2.5 GB of rows, one INSERT a line.
dump="$CV_OUT/RespaldoQMV.sql"
cv_at_exit 'rm -f "$dump"'
{
  printf 'CREATE DATABASE /*!32312 IF NOT EXISTS*/ datos1;\r\nUSE datos1;\r\n'
  # yes ends on the closed pipe (SIGPIPE) once head has had enough.
  yes "INSERT INTO clientes VALUES (1,'Juan P$(printf '\xe9')rez',1234.50,'2010-01-01','notas de la fila');"$'\r' |
    head -c 2500000000 || true
} >"$dump"
ln -s "$dump" "$CV_DIR/RespaldoQMV.sql"

# First the whole verification, to know how long the reading takes here.
cv_start_shown
cv_click_step_box 1
t0=${EPOCHREALTIME/[.,]/}
cv_press_enter
# Meanwhile, a few reads of the status: the lines read with the share of the
# dump's bytes (1 to 99 %) and the time left beside them, the bar at it.
quedan="" leido=0
# The bar is read a moment after the label: at the label's share, or a little
# past it.
cerca() { [ "$1" -ge "$2" ] && [ "$1" -le $(($2 + 3)) ]; }
re='^[0-9.,]+ · ([0-9]+) % · quedan unos [0-9]+ min$'
until xdotool search --onlyvisible --name '^Errores detectados$' >/dev/null 2>&1; do
  cv_alive || cv_die "the program ended without its verdict"
  if [ -z "$quedan" ] && [ $(( (${EPOCHREALTIME/[.,]/} - t0) / 1000 )) -ge $((leido * 1000 + 4000)) ]; then
    leido=$((leido + 1))
    cv_read_controls "lectura-$leido"
    texto=$(cv_ctl_text "$CV_LABEL1")
    cuenta=${texto##*$'\r\n'}
    if [[ $cuenta =~ $re ]] && [ "${BASH_REMATCH[1]}" -ge 1 ] && [ "${BASH_REMATCH[1]}" -le 99 ] &&
      [ "$(cv_ctl "$CV_BARRA" visible)" = 1 ] && cerca "$(cv_ctl "$CV_BARRA" posicion)" "${BASH_REMATCH[1]}"; then
      quedan=$cuenta
    fi
  fi
  sleep 0.05
done
t1=${EPOCHREALTIME/[.,]/}
entero=$(( (t1 - t0) / 1000 ))
cv_log "the whole verification: $entero ms; the status read $leido times, the share and the time left: [$quedan]"
# The time left needs 3 s of measures: a reading shorter than about 6 s
# ends before any read can see it.
if [ "$entero" -ge 8000 ]; then
  cv_expect_true "the count line showed the share of the dump read (1 to 99 %) and \"quedan\", the bar at it" \
    test -n "$quedan"
else
  cv_log "the reading took $entero ms: too short for the time left to be read"
fi
cv_wait_msgbox 'Errores detectados' verdict
cv_msgbox_ok
cv_close
cv_wait_exit 10

# Then the same, closed a moment after the press: the window handles the
# close in the middle of the reading and the program ends at once.
cv_start_shown
cv_click_step_box 1
t0=${EPOCHREALTIME/[.,]/}
cv_press_enter
sleep 0.2
tc=${EPOCHREALTIME/[.,]/}
cv_close
cv_wait_exit 10
antes=$(( (tc - t0) / 1000 ))
cv_log "the close was pressed $antes ms after the press of Iniciar"
# Had the window not handled the close until the reading ended, the verdict
# box would have come first, modal, and the program would still be running.
cv_expect_true "the close came while the reading was going on ($antes ms, against $entero ms)" \
  test "$antes" -lt $((entero - 300))
cv_expect_true "no verdict: the program ended in the middle of the reading" \
  test -z "$(xdotool search --name '^Errores detectados$' 2>/dev/null || true)"
# The report gets its first line only after the reading, when the first
# database is looked up: a window that handled the close no sooner than that
# would have left a line in it.
cv_expect_eq "the report is empty: the program ended before any database was looked up" 0 \
  "$(stat -c %s "$CV_DIR/Errores del respaldo.txt")"
