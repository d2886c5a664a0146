#!/usr/bin/env bash
# The server machine of actualizacion-servidor after its restart (steps 0 to
# 4 done: the dump verified, the old server uninstalled), its settings file
# lost: what a new machine's folder holds is all that is left of it. Without
# the old server's uninstall entry, the verified dump and its counts in the
# program's folder still tell a server (no terminal makes them): the run
# starts again from step 0, which asks before it dumps again; No, and the
# run goes on with the verified dump as it is (the restart again) and ends
# as a whole run does: every row restored, root, the data sources, the copies.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_verificado_sin_servidor_viejo
# The settings file as a new machine has it: only the server's port, which is
# how the program of these test machines finds their servers (a real one
# takes the default port).
rm -f "$CV_INI"
cv_write_ini <<INI
[BaseDatos]
Puerto=$MQ_PUERTO
INI

cv_start_shown
MQ_ANTES=$(mq_otros_programas)
cv_read_controls rol
cv_expect_eq "without its settings: still recognised as the server" \
  $'Este equipo se reconoció como: SERVIDOR\r\n\r\nEjecución de opciones: AUTOMÁTICA' "$(cv_ctl_text "$CV_LABEL3")"
cv_expect_eq "and so kept in the settings" S "$(cv_ini_get Programa 'Es servidor')"
cv_press_enter
if fl_espera_caja 'Atención' respaldo-no 30 '¿Hacer un respaldo nuevo?' &&
  cv_msgbox_no respaldo-no '¿Hacer un respaldo nuevo?'; then
  mq_hasta_reinicio 120
  cv_find_window 20 && cv_wait_until 5 mq_busca_programa || cv_die "the program did not come back after the restart"
  cv_wait_first_activation
  cv_read_controls tras-reinicio
  cv_expect_steps "after the restart: steps 0-4 done, step 5 current" ticked=XXXXX..... bold=.....X....
  cv_press_enter
  mq_sigue clave 150 || cv_die "no password dialog at step 8"
  cv_wait_password_dialog paso8 5
  fl_clave
  fl_cajas 120 "$CV_OUT/cajas.txt"
  cv_expect_eq "the run ends with the \"Fin\" box and no other" "Fin: Proceso terminado" \
    "$(sed 's/ *$//' "$CV_OUT/cajas.txt")"
fi
cv_wait_exit 20 || fl_mata "the program that did not end"
cv_expect_true "the verified dump as it was" cmp -s "$CV_OUT/verificado.sql" "$CV_DIR/RespaldoQMV.sql"
cv_expect_true "its counts as they were" cmp -s "$CV_OUT/verificado-filas.txt" "$CV_DIR/Filas del respaldo.txt"
mq_revisa_final
