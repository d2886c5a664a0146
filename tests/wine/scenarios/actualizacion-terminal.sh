#!/usr/bin/env bash
# The whole upgrade of a terminal, from its first start to "Proceso
# terminado": the program's folder with the packages and the installation
# guide, no settings file, the old driver's uninstall entry and no old server
# (maquina.sh). The program recognises a terminal, and in automatic mode only
# the driver's steps act: step 2 runs the old driver's uninstaller, step 7
# the new driver's package and the data sources. Nothing of the server's
# steps happens: no dump, no scripts, no other package, no guide, no new
# server's key, no auto-start value left.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
cv_begin
mq_maquina_terminal
cv_expect_true "no settings file before the first start" test ! -e "$CV_INI"

cv_start_shown
cv_read_controls shown
cv_expect_eq "Label3" $'Este equipo se reconoció como: TERMINAL\r\n\r\nEjecución de opciones: AUTOMÁTICA' \
  "$(cv_ctl_text "$CV_LABEL3")"
cv_expect_eq "recognised as a terminal, once, in the settings file" N "$(cv_ini_get Programa 'Es servidor')"
cv_expect_steps "nothing done yet, step 0 current" ticked=.......... bold=X.........
cv_screenshot inicio
cv_expect_reg "auto-start value written at the start" "$CV_RUN" Calverin '"C:\Calverin\Calverin.exe"'

cv_press_enter
mq_sigue ultimo 90 || cv_die "the run did not end"
cv_read_controls fin
cv_expect_steps "only the driver's steps ticked" ticked=..X....X..
cv_screenshot fin "$(xdotool search --onlyvisible --name '^Fin$' | head -n1)"
cv_expect_eq "only the driver's installer window came up" "<4>" "$MQ_INSTALADORES"
cv_wait_end run 10

# Step 2: the old driver's uninstaller, once.
cv_expect_file_text "the old driver's uninstaller ran once, and no other" \
  "desinstala $MQ_ODBC_VIEJO" "$MQ_STANDINS_LOG"
cv_expect_no_reg "old driver's entry removed" "$CV_UNINSTALL32\\$MQ_ODBC_VIEJO" UninstallString /reg:64
# Step 7: the new driver registered by its package, the data sources made.
mq_revisa_guion "the new driver's package" "$CV_DIR/mysql-connector-odbc-3.51.27-win32.msi"
cv_expect_reg "the new driver registered" "HKLM\\$MQ_DRIVER" Setup 'C:\standins\setupodbc.dll' /reg:64
mq_revisa_dsn

# Nothing else.
cv_expect_true "the other packages were not opened" \
  test ! -e "$CV_DIR/mysql-essential-5.1.48-win32.msi.log" -a ! -e "$CV_DIR/mysql-administrator-1.1.9-win.msi.log"
cv_expect_true "the installation guide was not opened" test ! -e "$CV_DIR/arranque.txt"
cv_expect_true "no dump, no backup or restore script" \
  test ! -e "$CV_DIR/RespaldoQMV.sql" -a ! -e "$CV_DIR/respalda.bat" -a ! -e "$CV_DIR/restaura.bat"
cv_expect_no_reg "no new server's key" "HKLM\\$MQ_CLAVE51" Location
cv_expect_no_reg "no auto-start value left" "$CV_RUN" Calverin
cv_expect_eq "the settings file: past the last step, a terminal, automatic" "10 N S" \
  "$(cv_ini_get Programa 'Proceso actual') $(cv_ini_get Programa 'Es servidor') $(cv_ini_get Programa 'Proceso automático')"
