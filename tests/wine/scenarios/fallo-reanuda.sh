#!/usr/bin/env bash
# The whole upgrade of a server machine (the machine of actualizacion-servidor)
# in which the program's Windows process is ended by force in the middle of
# each step but the restore (fallo-reanuda-restauracion.sh ends that one), as
# Task Manager's "End task" would: only Calverin.exe, whatever it started goes
# on. Each time the user starts the program again and presses "&Iniciar"; it
# must take up the step it was in, and the run must end as a whole run does:
# every table, row and byte in the new server, root's login, the data
# sources, the copied files, the auto-start value gone.
#
# Where each end comes:
#   0  the dump program stopped before its third database (its first two are in
#      the file), which ends by itself before the program is started again
#   1  the verification waiting for a table that another session holds locked
#   2  the old driver's uninstaller running (held until the scenario says)
#   3  the old server's uninstaller running (held likewise)
#   4  the step is the restart: Windows' restart ends the program there, and the
#      auto-start value brings it back (as in every run)
#   5  the new server's installer showing its first window
#   6  the administrator's installer showing its window
#   7  the driver's installer showing its window
#   9  the copy of a large file of the old data folder half done (a start at
#      step 9 shows its box ticked already, as the program always has)
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_maquina
# A large file, whose copy takes long enough to be ended half done.
truncate -s 1G "$MQ_DV/datos1/imagenes/grande.jpg"
MQ_COPIADOS+=(datos1/imagenes/grande.jpg)

# The uninstallers hold until the scenario lets them go on.
cv_to_ansi >"$MQ_HERR/desinstala-odbc.txt" <<EOF
espera|C:\\standins\\pedidos\\sigue-2|60000
borra|32|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$MQ_ODBC_VIEJO
EOF
cv_add_uninstall_entry "$MQ_ODBC_VIEJO" 'C:\standins\paquete.exe C:\standins\desinstala-odbc.txt'
{ printf 'espera|C:\\standins\\pedidos\\sigue-3|60000\r\n'; cat "$MQ_HERR/desinstala-servidor.txt"; } \
  >"$MQ_HERR/desinstala-servidor.tmp"
mv "$MQ_HERR/desinstala-servidor.tmp" "$MQ_HERR/desinstala-servidor.txt"

cv_at_exit fl_quita_candado
fl_dos() { [ "$(fl_procesos "$1" | wc -l)" -ge 2 ]; }
SQL_DUMP="$CV_DIR/RespaldoQMV.sql"

# --- step 0: the dump ----------------------------------------------------------
cv_start_shown
cv_expect_eq "recognised as the server" S "$(cv_ini_get Programa 'Es servidor')"
fl_arma respaldo-datos2
cv_press_enter
fl_espera_pausa respaldo-datos2 30 || cv_die "the dump did not reach its third database"
antes=$(stat -c %s "$SQL_DUMP")
fl_mata "step 0, the dump program writing RespaldoQMV.sql ($antes bytes so far)"
cv_expect_true "step 0: the first dump goes on after the program's end" test -n "$(fl_procesos mysqldump)"

# The dump goes on by itself and ends before the user starts the program
# again (fallo-reanuda-respaldo.sh starts it while the dump still writes).
fl_suelta respaldo-datos2
fl_espera 30 "the first dump's end" fl_ninguno mysqldump
cv_log "the first dump ended by itself: RespaldoQMV.sql $(stat -c %s "$SQL_DUMP") bytes"
fl_arma respaldo-zorbetareportes
fl_arranca 0
cv_press_enter
fl_espera_pausa respaldo-zorbetareportes 30 || cv_die "step 0 again: no second dump"
# The verification that follows the dump will find datos1.clientes locked.
fl_candado
fl_suelta respaldo-zorbetareportes
cv_log "the second dump let go on"

# --- step 1: the verification ----------------------------------------------------
fl_espera 30 "the verification waiting for the locked table" fl_cuenta_espera || cv_die "no verification at step 1"
fl_mata "step 1, the verification counting datos1.clientes"
fl_quita_candado
fl_arranca 1
cp "$SQL_DUMP" "$CV_OUT/RespaldoQMV-tras-dos-respaldos.sql"
cv_press_enter

# --- step 2: the old driver's uninstaller ----------------------------------------
fl_espera 30 "the old driver's uninstaller" eval '[ -n "$(fl_procesos desinstala-odbc)" ]' ||
  cv_die "step 2 did not start"
cv_expect_eq "step 1 passed: the verification's counts beside the dump" yes \
  "$([ -s "$CV_DIR/Filas del respaldo.txt" ] && echo yes || echo no)"
fl_mata "step 2, the old driver's uninstaller running"
fl_arranca 2
cv_press_enter
fl_espera 30 "a second run of the driver's uninstaller beside the first" fl_dos desinstala-odbc
: >"$MQ_PEDIDOS/sigue-2"

# --- step 3: the old server's uninstaller ----------------------------------------
fl_espera 30 "the old server's uninstaller" eval '[ -n "$(fl_procesos desinstala-servidor)" ]' ||
  cv_die "step 3 did not start"
fl_mata "step 3, the old server's uninstaller running"
cv_expect_eq "step 3: the old driver's entry is gone" "" \
  "$(cv_reg_get "$CV_UNINSTALL32\\$MQ_ODBC_VIEJO" UninstallString /reg:64 || true)"
fl_arranca 3
MQ_ANTES=$(mq_otros_programas)
cv_press_enter
fl_espera 30 "a second run of the server's uninstaller beside the first" fl_dos desinstala-servidor
: >"$MQ_PEDIDOS/sigue-3"

# --- step 4: the restart --------------------------------------------------------
mq_hasta_reinicio 60
cv_expect_eq "step 5 saved before the restart" 5 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_eq "the old server no longer answers" parado "$(mq_responde && echo responde || echo parado)"
cv_expect_no_reg "old server's entry removed" "$CV_UNINSTALL32\\$MQ_SERVIDOR_VIEJO" UninstallString /reg:64
if cv_find_window 20 && cv_wait_until 5 mq_busca_programa; then
  cv_log "started again by the boot of the prefix (pid $CV_PID)"
  cv_wait_first_activation
else
  cv_die "the program did not come back by itself after the restart"
fi

# --- steps 5, 6, 7: the installers -------------------------------------------------
fl_ventana() { mq_visible "$1"; }
PAQ5="$CV_DIR/mysql-essential-5.1.48-win32.msi"
cv_press_enter
fl_espera 30 "the new server's installer window" fl_ventana 'MySQL Server 5.1 - Setup Wizard' || cv_die "no step 5"
fl_mata "step 5, the new server's installer showing its first window"
fl_espera 60 "the first run of the new server's installer to end" fl_ninguno mysql-essential
cv_expect_true "step 5: the installer went on alone and the new server is up" test -f "$MQ_PEDIDOS/nuevo-listo"
# Run again over a server it has just installed, the package shows its
# configuration window for a moment (its request for a server is answered).
sed -i 's/^ventana-hasta|\(MySQL Server Instance Configuration Wizard\)|.*$/ventana|\1|2000\r/' "$PAQ5"
fl_arranca 5
cv_press_enter
fl_espera 60 "the administrator's installer window" fl_ventana 'MySQL Administrator 1.1 - Setup Wizard' || cv_die "no step 6"
fl_mata "step 6, the administrator's installer showing its window"
fl_arranca 6
cv_press_enter
fl_espera 60 "the driver's installer window" fl_ventana 'MySQL Connector/ODBC 3.51 - Setup Wizard' || cv_die "no step 7"
fl_mata "step 7, the driver's installer showing its window"
fl_arranca 7

# --- step 8: the restore, whole ------------------------------------------------------
cv_press_enter
fl_espera 60 "the password dialog" mq_visible 'Contraseña de root' || cv_die "no password dialog at step 8"
cv_wait_password_dialog paso8 5
cv_dialog_type "$MQ_CLAVE"
cv_dialog_key Tab
cv_dialog_type "$MQ_CLAVE"
cv_dialog_key Return

# --- step 9: the copy of the folders -----------------------------------------------------
DN="$(cv_unix_path "${MQ_DATOS_NUEVOS%\\}")/data"
fl_copia_grande() { [ -n "$(find "$DN/datos1/imagenes" -maxdepth 1 -iname 'cal*.tmp' -size +4M 2>/dev/null)" ]; }
fl_espera 120 "the copy of the large file under way" fl_copia_grande || cv_die "no copy at step 9"
fl_mata "step 9, the copy of datos1/imagenes/grande.jpg under way"
cv_log "step 9: left in datos1/imagenes: $(cd "$DN/datos1/imagenes" && ls -l | tail -n +2 | awk '{print $NF "(" $5 ")"}' | tr '\n' ' ')"
# Under the file's name only the whole file: none while the copy goes on, or
# the whole of it when the copy had just ended before the program did (a
# gigabyte is copied in a second or two, about the time it takes to end it).
fl_sin_media_copia() { [ ! -e "$1" ] || [ "$(stat -c %s "$1")" = 1073741824 ]; }
[ -e "$DN/datos1/imagenes/grande.jpg" ] && cv_log "step 9: the copy of the large file had ended before the program"
cv_expect_true "step 9: no half copy under the large file's name" fl_sin_media_copia "$DN/datos1/imagenes/grande.jpg"
fl_arranca 9
cv_press_enter
cv_wait_end ultimo 120

# --- what the machine holds -------------------------------------------------------
mq_revisa_final
restos=$(find "$DN" -iname 'cal*.tmp' -printf '%P(%s) ' 2>/dev/null)
cv_log "files of a copy ended by force left in the new data folder: ${restos:-none}"
cv_expect_eq "the old driver's and the old server's entries gone" "" \
  "$(cv_reg_get "$CV_UNINSTALL32\\$MQ_ODBC_VIEJO" UninstallString /reg:64 || true
     cv_reg_get "$CV_UNINSTALL32\\$MQ_SERVIDOR_VIEJO" UninstallString /reg:64 || true)"
# Each installer ran twice (the run ended by force, the one started again), and
# did all its work each time.
for p in mysql-essential-5.1.48-win32.msi mysql-administrator-1.1.9-win.msi mysql-connector-odbc-3.51.27-win32.msi; do
  cv_expect_eq "$p: run twice, no command failed" "2 0" \
    "$(awk '/^ok /{next} /^FAILED /{f++; next} {s++} END {print s+0, f+0}' "$CV_DIR/$p.log" 2>/dev/null)"
done
