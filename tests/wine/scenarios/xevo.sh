#!/usr/bin/env bash
# With "xevo" on the command line the server's run goes through step 4
# without a restart and on to the end in one press, on the prepared server
# machine: "Proceso terminado", then the program ends and withdraws its
# auto-start value. Root's password, asked for at step 8, is refused: the
# restore runs all the same, root stays closed to other hosts.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"

mq_carpetas "$CALVERIN_WINE_DIR/scenarios/$CV_NAME"
cv_begin
mq_maquina_servidor

cv_start_shown /sin-reinicio:xevo
MQ_ANTES=$(mq_otros_programas "$CV_PID")
pid=$CV_PID
cv_press_enter
mq_sigue clave 180 || cv_die "no password dialog at step 8"
cv_expect_eq "the same run, never restarted" "$pid" "$CV_PID"
cv_expect_eq "and no other one started" "" "$(mq_nuevos_programas | grep -vx "$pid" || true)"
cv_cancel_password step8
mq_sigue ultimo 120 || cv_die "the run did not end"
cv_wait_end run 10

cv_expect_eq "the last step saved is 9" 9 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_no_reg "auto-start value withdrawn at the end" "$CV_RUN" Calverin
mq_revisa_datos
cv_expect_eq "root is not open to other hosts" 0 \
  "$(mq_sql "$MQ_NUEVO" -e "SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'root' AND Host = '%'")"
