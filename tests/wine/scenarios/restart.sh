#!/usr/bin/env bash
# The server's run from step 2 to the restart: the two old products'
# uninstallers run in order, step 5 is saved, Windows (the prefix) restarts
# and every process ends; the program comes back from its auto-start value
# and shows where it stands.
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

cv_start_shown
cv_read_controls before
cv_expect_steps "at step 2" ticked=XX........ bold=..X.......
cv_press_enter
# Steps 2 and 3 run the uninstallers; step 4 restarts the prefix, which ends
# every process, the program among them.
cv_wait_exit 60
cv_expect_file_text "uninstallers run in order, each once" \
  "desinstala $odbc"$'\n'"desinstala $server" "$log"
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
