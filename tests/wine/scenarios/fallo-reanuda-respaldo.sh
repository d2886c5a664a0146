#!/usr/bin/env bash
# The program's Windows process ended by force in the middle of the dump
# (step 0), as Task Manager's "End task" would, on the server machine of
# actualizacion-servidor, and started again at once, while the dump it had
# started still writes RespaldoQMV.sql (held here before its third database).
# A press of "&Iniciar" must not verify a dump that nobody finished: the run
# may tell the user to wait, and once the first dump has ended, a press goes
# on: a whole dump, verified, its counts those of the old server, and nothing
# uninstalled before that.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_maquina
# The old driver's uninstaller (step 2) holds: the scenario ends there.
cv_to_ansi >"$MQ_HERR/desinstala-odbc.txt" <<EOF2
espera|C:\\standins\\pedidos\\sigue-2|60000
borra|32|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$MQ_ODBC_VIEJO
EOF2
cv_add_uninstall_entry "$MQ_ODBC_VIEJO" 'C:\standins\paquete.exe C:\standins\desinstala-odbc.txt'
SQL_DUMP="$CV_DIR/RespaldoQMV.sql"

cv_start_shown
fl_arma respaldo-datos2
cv_press_enter
fl_espera_pausa respaldo-datos2 30 || cv_die "the dump did not reach its third database"
fl_mata "step 0, the dump writing RespaldoQMV.sql ($(stat -c %s "$SQL_DUMP") bytes so far)"

fl_arranca 0
cv_press_enter
# What the press does while the first dump holds the file: a box, or a run
# that waits (then the first dump is let go on after a while).
cajas="$CV_OUT/cajas-1.txt"
fl_cajas 10 "$cajas"
cv_log "the press while the first dump still writes: $(cat "$cajas" | tr '\n' ' ')"
cv_expect_eq "step 0 again: no verification of the dump left half written (no box \"Errores detectados\")" "" \
  "$(grep -E '^(Errores detectados|Alertas detectadas):' "$cajas" || true)"
cv_expect_eq "step 0 again: nothing uninstalled meanwhile" "$MQ_ODBC_VIEJO|$MQ_SERVIDOR_VIEJO" \
  "$( (cv_reg_get "$CV_UNINSTALL32\\$MQ_ODBC_VIEJO" UninstallString /reg:64 >/dev/null && echo "$MQ_ODBC_VIEJO") || true)|$( (cv_reg_get "$CV_UNINSTALL32\\$MQ_SERVIDOR_VIEJO" UninstallString /reg:64 >/dev/null && echo "$MQ_SERVIDOR_VIEJO") || true)"
fl_suelta respaldo-datos2
fl_espera 30 "the first dump's end" fl_ninguno mysqldump
if ! [ -n "$(fl_procesos desinstala-odbc)" ]; then
  # The run stopped (after a box): the user presses "&Iniciar" again.
  cv_log "the run stopped; the first dump has ended: \"&Iniciar\" again"
  cv_read_controls otra-vez
  cv_log "the window: $(cv_steps); Proceso actual=$(cv_ini_get Programa 'Proceso actual'), Proceso automático=$(cv_ini_get Programa 'Proceso automático')"
  cv_press_enter
fi
fl_espera 60 "the run past the verification (the old driver's uninstaller)" eval '[ -n "$(fl_procesos desinstala-odbc)" ]' ||
  cv_die "the run did not go past the verification" "$(iconv -f CP1252 -t UTF-8 "$CV_DIR/Errores del respaldo.txt" 2>/dev/null | head -n 8)"
cv_read_controls paso-2
cv_expect_steps "steps 0 and 1 done, step 2 current" ticked=XX........ bold=..X.......
# The counts of the verification: every table of the old server, its rows
# (the excluded databases "test", "actualizaciones" and the "temporalita"
# ones too: the dump carries them and the restore brings them back).
cv_expect_eq "the verified dump holds every table's rows of the old server" \
  "$(awk '$1 !~ /^(mysql|information_schema|performance_schema)[.]/ {print $1, $2}' "$CV_OUT/cifras-viejo.txt" | sort)" \
  "$(iconv -f CP1252 -t UTF-8 "$CV_DIR/Filas del respaldo.txt" | tr -d '\r' |
     awk -F '\t' 'NR == FNR { split($0, a, " "); k[a[1]]; next } ($1 "." $2) in k { print $1 "." $2, $3 }' \
       "$CV_OUT/cifras-viejo.txt" - | sort)"
fl_mata "the end of the scenario, at step 2"
: >"$MQ_PEDIDOS/sigue-2"
