#!/usr/bin/env bash
# The window answers while a large dump is verified: step 1 alone over a dump
# of 1.5 GB, against the test run's MariaDB server. Half a second after the
# press its controls can be read from another program (each read is a message
# the window must handle), Label1 shows the database being read and the lines
# read so far, and the close button (Alt+F4) ends the program at once, long
# before the reading would end.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
puerto=$(cat "$CALVERIN_WINE_DIR/mariadb/puerto")
cv_write_ini <<INI
[Programa]
Proceso actual=1
Proceso automático=N
Es servidor=S
[BaseDatos]
Puerto=$puerto
INI
# The dump: one database, then about 1.5 GB of rows, one INSERT a line.
dump="$CV_OUT/RespaldoQMV.sql"
cv_at_exit 'rm -f "$dump"'
{
  printf 'CREATE DATABASE /*!32312 IF NOT EXISTS*/ datos1;\r\nUSE datos1;\r\n'
  yes "INSERT INTO clientes VALUES (1,'Juan P$(printf '\xe9')rez',1234.50,'2010-01-01','notas de la fila');"$'\r' |
    head -c 1500000000
} >"$dump"
ln -s "$dump" "$CV_DIR/RespaldoQMV.sql"

cv_start_shown
cv_click_step_box 1
t0=${EPOCHREALTIME/[.,]/}
cv_press_enter
sleep 0.5
cv_read_controls reading
etiqueta=$(cv_ctl_text "$CV_LABEL1")
cv_screenshot reading
cv_log "Label1 while reading: $(cv_visible "$etiqueta")"
cv_expect_true "Label1 names the database being read and the lines read" \
  grep -Eq $'^Base de datos: datos1\r$' <<<"$(head -n1 <<<"$etiqueta")"
cv_expect_true "and a count of lines under it" grep -Eq '^[0-9][0-9.,  ]*$' <<<"$(sed -n 2p <<<"$etiqueta")"
cv_close
cv_wait_exit 5
t1=${EPOCHREALTIME/[.,]/}
cv_log "from the press to the end of the program: $(( (t1 - t0) / 1000 )) ms"
cv_expect_true "no verdict: the program ended in the middle of the reading" \
  test -z "$(xdotool search --name '^Errores detectados$' 2>/dev/null || true)"
