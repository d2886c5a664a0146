#!/usr/bin/env bash
# With "xevo" on the command line the server's run goes through step 4
# without a restart and on to the end in one press: "Proceso terminado",
# then the program ends and withdraws its auto-start value. Root's password,
# asked for at step 8, is refused: the run goes on.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
cv_add_standin_uninstallers
odbc=$CV_ODBC_ENTRY
server=$CV_SERVER_ENTRY
log=$CV_STANDINS_LOG
cv_write_ini <<'INI'
[Programa]
Proceso actual=2
Proceso automático=S
Es servidor=S
INI

cv_start_shown /sin-reinicio:xevo
cv_press_enter
# Step 8 asks for root's password: no password, root stays closed.
cv_cancel_password step8
# The run ends with the "Fin" box; once it is closed the program ends.
cv_wait_end run
cv_expect_file_text "uninstallers run in order" "desinstala $odbc"$'\n'"desinstala $server" "$log"
cv_expect_eq "the last step saved is 9" 9 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_no_reg "auto-start value withdrawn at the end" "$CV_RUN" Calverin
