#!/usr/bin/env bash
# The dump of step 0 runs for a while (a stand-in for the dump program writes
# it slowly, for about 10 s), and meanwhile the window answers: another program
# reads its controls (the step boxes' ticks are messages the window must
# answer within a second), Label1 shows the command line and, under it, the
# dump's size so far and the time, refreshed as the dump grows, and beside
# them the share of the old server's data (the test run's MariaDB server, with
# a database of about 8 MB of its own here) and, after a few seconds, the time
# left; the bar under the label shows the share; then the run goes on to its
# end.
#
# First, on the same server, what the restore's progress relies on: its look
# at information_schema.TABLES answers while another session holds a table
# with LOCK TABLES ... WRITE (as the restore's statements do), where a
# COUNT(*) of that table waits for the lock.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
puerto=$(cat "$CALVERIN_WINE_DIR/mariadb/puerto")
cv_write_ini <<INI
[Programa]
Proceso actual=0
Proceso automático=N
Es servidor=S
[BaseDatos]
Puerto=$puerto
INI
sql() { timeout "${SQL_TIEMPO:-60}" mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$puerto" -uroot -N -B "$@"; }
base="vivo_$$"
cv_at_exit 'sql -e "DROP DATABASE IF EXISTS $base" || true'
# About 8 MB of rows (Data_length 40,000 x 201 bytes).
sql -e "CREATE DATABASE $base; USE $base; CREATE TABLE t (c CHAR(200)) ENGINE=MyISAM;
  INSERT INTO t SELECT REPEAT('x', 200) FROM seq_1_to_40000;"
cv_log "the server's tables hold $(sql -e "SELECT SUM(DATA_LENGTH) FROM information_schema.TABLES
  WHERE TABLE_SCHEMA NOT IN ('information_schema', 'performance_schema')") bytes of data"

# The table held for writing by one session; the program's look at
# information_schema.TABLES answers meanwhile; a COUNT(*) waits for the lock.
sql -e "LOCK TABLES $base.t WRITE; SELECT SLEEP(5); UNLOCK TABLES;" >/dev/null &
bloqueo=$!
sostiene() { sql -e "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT SLEEP(5)%'" | grep -qx 1; }
cv_wait_until 5 sostiene ||
  cv_die "the session that holds the table did not start"
mirada=$(SQL_TIEMPO=2 sql -e "SELECT CONCAT(TABLE_SCHEMA, CHAR(1), TABLE_NAME, CHAR(1), IFNULL(TABLE_ROWS, 0), CHAR(1),
  IFNULL(ENGINE, '')) FROM information_schema.TABLES WHERE TABLE_SCHEMA NOT IN ('mysql', 'information_schema',
  'performance_schema')" | tr '\001' ' ' | grep "^$base t " || true)
cv_expect_eq "the look at information_schema.TABLES answers while the table is locked for writing" \
  "$base t 40000 MyISAM" "$mirada"
SQL_TIEMPO=15 sql -e "SELECT COUNT(*) FROM $base.t" >/dev/null &
cuenta=$!
espera=""
for i in $(seq 20); do
  espera=$(sql -e "SELECT STATE FROM information_schema.PROCESSLIST WHERE INFO = 'SELECT COUNT(*) FROM $base.t'")
  [ -n "$espera" ] && break
  sleep 0.2
done
cv_expect_true "a COUNT(*) of that table waits for the lock instead [$espera]" \
  grep -q 'Waiting for table' <<<"$espera"
wait "$bloqueo" || true
wait "$cuenta" || true
mkdir -p "$(cv_unix_path 'C:\mysql\bin')"
cp "$CALVERIN_STANDINS_DIR/vuelca.exe" "$(cv_unix_path 'C:\mysql\bin\mysqldump.exe')"
dump=$(cv_unix_path 'C:\Calverin\RespaldoQMV.sql')

cv_start_shown
cv_click_step_box 0
cv_press_enter

# Read while the dump runs, until two reads have shown two different second
# lines with some megabytes in them, and one the share (1 to 99 %) and the
# time left with the bar in view at the share.
primera="" segunda="" sin_respuesta=0 lecturas=0 quedan=""
re='^Respaldo: ([0-9.]+) MB · ([0-9]+):([0-9][0-9]) transcurridos( · aprox\. ([0-9]+) % · (calculando…|quedan unos [0-9]+ min))?$'
for i in $(seq 60); do
  cv_read_controls "during-$i"
  lecturas=$i
  [ "$(cv_ctl "$(cv_chk 0)" marca)" = "?" ] && sin_respuesta=1
  texto=$(cv_ctl_text "$CV_LABEL1")
  linea2=${texto#*$'\r\n'}
  if [ "$(cv_ctl "$CV_LABEL1" visible)" = 1 ] && [ "$linea2" != "$texto" ] && [[ $linea2 =~ $re ]]; then
    mb=${BASH_REMATCH[1]//./}
    pct=${BASH_REMATCH[5]}
    if [ -z "$quedan" ] && [ -n "$pct" ] && [ "$pct" -ge 1 ] && [ "$pct" -le 99 ] &&
      [[ ${BASH_REMATCH[6]} == quedan* ]] && [ "$(cv_ctl "$CV_BARRA" visible)" = 1 ] && [ "$(cv_ctl "$CV_BARRA" posicion)" = "$pct" ]; then
      quedan=$linea2
      cv_screenshot barra
    fi
    if [ -z "$primera" ]; then
      primera=$linea2
      cv_expect_eq "Label1's first line during the dump" '"C:\Calverin\respalda.bat"' "${texto%%$'\r\n'*}"
      cv_screenshot during
    elif [ -z "$segunda" ] && [ "$linea2" != "$primera" ] && [ "$mb" -ge 1 ]; then
      segunda=$linea2
    fi
    [ -n "$segunda" ] && [ -n "$quedan" ] && break
  fi
  sleep 0.3
done
cv_log "read $lecturas times during the dump; lines seen: [$primera] [$segunda] [$quedan]"
cv_expect_true "Label1 showed the dump's size and time while it ran" test -n "$primera"
cv_expect_true "the second line was refreshed with the dump growing" test -n "$segunda"
cv_expect_true "the second line showed the share (1 to 99 %) and \"quedan\", the bar in view at the share" \
  test -n "$quedan"
cv_expect_eq "the window answered every read during the dump" 0 "$sin_respuesta"

cv_expect_msgbox Fin end "Proceso terminado" 30
cv_read_controls after
cv_expect_eq "Label1 hidden after the dump" 0 "$(cv_ctl "$CV_LABEL1" visible)"
cv_expect_eq "the bar hidden after the dump" 0 "$(cv_ctl "$CV_BARRA" visible)"
cabecera=$'-- MySQL dump 9.10\r\n--\r\n-- Host: localhost    Database: \r\n'
cv_expect_eq "the whole dump was written before the run went on" $((${#cabecera} + 40 * 262144)) \
  "$(stat -c %s "$dump")"
cv_close
cv_wait_exit
