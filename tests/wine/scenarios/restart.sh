#!/usr/bin/env bash
# The server's run from step 2 to the restart: the two old products'
# uninstallers run in order, step 5 is saved, Windows (the prefix) restarts
# and every process ends; the program comes back from its auto-start value
# and shows where it stands.
#
# First the old server's uninstaller is cancelled (its entry stays): the run
# stops at step 3 with one box, before the restart (step 3 not ticked,
# "Proceso actual" 3, the program still there); a press after it runs the
# uninstaller again, and then the run goes on to the restart.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
cv_put_packages
cv_add_standin_uninstallers
odbc=$CV_ODBC_ENTRY
server=$CV_SERVER_ENTRY
log=$CV_STANDINS_LOG
cv_write_ini <<'INI'
[MySQL]
Ruta BIN=c:\mysql\bin\
[Programa]
Proceso actual=2
Proceso automático=S
Es servidor=S
INI

# The user cancels the old server's uninstaller.
cv_add_uninstall_entry "$server" "C:\\standins\\desinstala.exe /cancela \"$server\""

cv_start_shown
cv_read_controls before
cv_expect_steps "at step 2" ticked=XX........ bold=..X.......
cv_press_enter
cv_expect_msgbox 'Atención' cancelado \
  "El servidor anterior (MySQL Servers and Clients 4.0.16) sigue instalado en este equipo: su desinstalador no terminó o se canceló. No se sigue con los pasos siguientes ni se reinicia Windows."$'\r\n\r\n'"Pulse Iniciar para ejecutar su desinstalador de nuevo (o desinstálelo desde el Panel de control y pulse Iniciar)."$'\r\n'"Proceso detenido" 60
cv_expect_true "no restart: the program is still there" cv_alive
cv_read_controls cancelado
cv_expect_steps "stopped at step 3, not ticked" ticked=XXX....... bold=...X......
cv_expect_eq "step 3 still saved as the current one" 3 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_reg "the old server's entry is still there" "$CV_UNINSTALL32\\$server" UninstallString \
  "C:\\standins\\desinstala.exe /cancela \"$server\"" /reg:64
cv_expect_file_text "the cancelled uninstaller ran once" \
  "desinstala $odbc"$'\n'"desinstala $server (cancelado)" "$log"

# This time the uninstaller is let finish: a press runs it again, and the run
# goes on from step 3.
cv_add_uninstall_entry "$server" "C:\\standins\\desinstala.exe \"$server\""
cv_press_enter
# Step 3 runs the uninstaller again; step 4 restarts the prefix, which ends
# every process, the program among them.
cv_wait_exit 60
cv_expect_file_text "uninstallers run in order, the old server's again after the press" \
  "desinstala $odbc"$'\n'"desinstala $server (cancelado)"$'\n'"desinstala $server" "$log"
cv_expect_no_reg "old driver's entry removed by its uninstaller" "$CV_UNINSTALL32\\$odbc" UninstallString /reg:64
cv_expect_no_reg "old server's entry removed by its uninstaller" "$CV_UNINSTALL32\\$server" UninstallString /reg:64
cv_expect_eq "step 5 saved before the restart" 5 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_reg "auto-start value survives the forced restart" "$CV_RUN" Calverin '"C:\Calverin\Calverin.exe"'

# After the restart: the program starts again from its auto-start value.
cv_log "waiting for the prefix's boot to start the program by itself"
if cv_find_window 15; then
  cv_log "started by the boot of the prefix (Run entry of the 32-bit view)"
  started_by=boot
  cv_wait_first_activation
else
  cmd=$(cv_reg_get "$CV_RUN" Calverin)
  cv_log "not started by the boot; starting it from the auto-start value: $cmd"
  cmd=${cmd#\"}
  cmd=${cmd%\"}
  cv_expect_eq "auto-start value names the installed program" "$CV_EXE_WIN" "$cmd"
  cv_start_shown
  started_by=test
fi
echo "after the restart the program was started by: $started_by" >"$CV_OUT/started-by.txt"
cv_read_controls after
cv_expect_steps "after the restart: steps 0-4 done, step 5 current" ticked=XXXXX..... bold=.....X....
cv_screenshot after-restart
