#!/usr/bin/env bash
# Manual mode on the prepared server machine (maquina.sh), the new server's
# key already written as its installer leaves it: the settings file chooses
# manual mode, the user ticks steps 0, 1 and 9 (dump, verify, folders) by
# clicks and clicks "&Iniciar". Their effects and nothing else: the dump is
# made and verified (no box but "Fin"), the report and image folders are
# copied byte for byte; the old server still runs, both uninstall entries are
# there, nothing asked for a server to stop or start, no package, guide,
# restore script or data source, no restart (the same run of the program is
# still up after the pass), and the pass moved no step on.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"

mq_carpetas "$CALVERIN_WINE_DIR/scenarios/$CV_NAME"
cv_begin
mq_maquina_servidor
mq_clave_servidor_nuevo
cv_write_ini <<INI
[Programa]
Proceso automático=N
[BaseDatos]
Puerto=$MQ_PUERTO
INI

cv_start_shown
cv_read_controls shown
cv_expect_eq "Label3" $'Este equipo se reconoció como: SERVIDOR\r\n\r\nEjecución de opciones: MANUAL' \
  "$(cv_ctl_text "$CV_LABEL3")"
cv_expect_steps "nothing done, step 0 current, every box enabled" \
  ticked=.......... bold=X......... boxes=XXXXXXXXXX

for i in 0 1 9; do cv_click_step_box "$i"; done
cv_read_controls ticked
cv_expect_steps "steps 0, 1 and 9 ticked by the clicks, the last one clicked highlighted" ticked=XX.......X bold=.........X
cv_screenshot marcados

# "&Iniciar", clicked where it stands.
IFS=, read -r bx by bw bh <<<"$(cv_ctl "$CV_PROCEDER" rect)"
cv_expect_eq "the button" "&Iniciar" "$(cv_ctl_text "$CV_PROCEDER")"
xdotool mousemove --window "$CV_WIN" $((bx + bw / 2)) $((by + bh / 2)) click 1
mq_sigue ultimo 90 || cv_die "the manual pass did not end"
cv_read_controls fin
cv_expect_steps "the pass moved nothing on" ticked=XX.......X bold=.........X
cv_screenshot fin "$(xdotool search --onlyvisible --name '^Fin$' | head -n1)"
cv_expect_msgbox Fin fin "Proceso terminado" 10
cv_expect_true "no restart: the same run of the program is still up" cv_alive
cv_expect_eq "no step saved" 0 "$(cv_ini_get Programa 'Proceso actual')"

# Step 0: the dump of every database of the old server; step 1 found it whole.
dump="$CV_DIR/RespaldoQMV.sql"
cv_expect_true "the dump was made" test -s "$dump"
for b in $(cut -d. -f1 "$CV_OUT/cifras-viejo.txt" | sort -u); do
  cv_expect_true "the dump holds the database $b" grep -qiE "^CREATE DATABASE .*\\b$b\\b" "$dump"
done
# Step 9: the folders.
mq_revisa_copias

# Nothing else.
cv_expect_eq "the old server still runs" responde "$(mq_responde && echo responde || echo parado)"
cv_expect_reg "the old server's entry is there" "$CV_UNINSTALL32\\$MQ_SERVIDOR_VIEJO" UninstallString \
  'C:\standins\paquete.exe C:\standins\desinstala-servidor.txt' /reg:64
cv_expect_reg "the old driver's entry is there" "$CV_UNINSTALL32\\$MQ_ODBC_VIEJO" UninstallString \
  "C:\\standins\\desinstala.exe \"$MQ_ODBC_VIEJO\"" /reg:64
cv_expect_eq "no uninstaller ran, no server was asked to stop or start" "" \
  "$(ls "$MQ_PEDIDOS"; cat "$MQ_STANDINS_LOG" "$MQ_HERR/desinstala-servidor.txt.log" 2>/dev/null || true)"
cv_expect_eq "no package was opened" "" "$(cd "$CV_DIR" && ls -- *.msi.log 2>/dev/null || true)"
cv_expect_true "the installation guide was not opened" test ! -e "$CV_DIR/arranque.txt"
cv_expect_true "no restore script" test ! -e "$CV_DIR/restaura.bat"
cv_expect_no_reg "no data source" 'HKCU\Software\ODBC\ODBC.INI\ODBC Data Sources' myodbc3-test /reg:64

cv_close
cv_wait_exit
cv_expect_no_reg "the auto-start value withdrawn by the pass (it goes by the steps after the restart)" "$CV_RUN" Calverin
