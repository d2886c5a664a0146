#!/usr/bin/env bash
# The server machine of actualizacion-servidor after its restart (steps 0 to
# 4 done: the dump verified, the old server uninstalled and stopped), the run
# then taken on in manual mode: steps 0 to 3 still ticked as done, the
# restart unticked, steps 5 to 8 ticked. With the old server gone its
# verified dump is the only copy of the data: step 0 asks before it dumps
# again. No: the verified dump and its counts stay as they are, the
# verification is not run again on them, the pass goes on and restores every
# row. Yes, in a second pass: the verified dump and its counts are kept
# aside under names with the date and time (the status line names them),
# then a new dump is made, here of the server that runs now (the new one).
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_verificado_sin_servidor_viejo
cv_expect_no_reg "the old server's uninstall entry is gone" "$CV_UNINSTALL32\\$MQ_SERVIDOR_VIEJO" UninstallString /reg:64
DUMP="$CV_DIR/RespaldoQMV.sql"
FILAS="$CV_DIR/Filas del respaldo.txt"
# The dated copies in the program's folder.
apartados() { ls "$CV_DIR" | grep -E '^(RespaldoQMV|Filas del respaldo) ' || true; }

fl_manual_tras_reinicio
for i in 4 5 6 7 8; do cv_click_step_box "$i"; done
cv_expect_steps "ticked: steps 0-3 and 5-8" ticked=XXXX.XXXX.

cv_press_enter
if fl_espera_caja 'Atención' respaldo-no 30 '¿Hacer un respaldo nuevo?' &&
  cv_msgbox_no respaldo-no '¿Hacer un respaldo nuevo?'; then
  mq_sigue clave 150 || cv_die "no password dialog at step 8"
  cv_wait_password_dialog paso8 5
  fl_clave
  fl_cajas 120 "$CV_OUT/cajas-no.txt"
  cv_expect_eq "No: the pass ends with the \"Fin\" box and no other" "Fin: Proceso terminado" \
    "$(sed 's/ *$//' "$CV_OUT/cajas-no.txt")"
fi
cv_expect_true "No: the verified dump as it was" cmp -s "$CV_OUT/verificado.sql" "$DUMP"
cv_expect_true "No: its counts as they were" cmp -s "$CV_OUT/verificado-filas.txt" "$FILAS"
cv_expect_eq "No: nothing kept aside" "" "$(apartados)"
[ -S "$MQ_NUEVO/mysqld.sock" ] || cv_die "the new server is not running"
mq_revisa_datos
cv_alive || cv_die "the program ended after the manual pass"

# The second pass: steps 0 to 3 only, and Yes. The dump holds before its
# database datos1, so that the status line can be read.
for i in 5 6 7 8; do cv_click_step_box "$i"; done
cv_expect_steps "ticked: steps 0-3" ticked=XXXX......
fl_arma respaldo-datos1
antes=$(date +%Y%m%d-%H%M%S)
cv_press_enter
if fl_espera_caja 'Atención' respaldo-si 30 '¿Hacer un respaldo nuevo?' &&
  cv_msgbox_yes respaldo-si '¿Hacer un respaldo nuevo?'; then
  fl_espera_pausa respaldo-datos1 30 || true
  despues=$(date +%Y%m%d-%H%M%S)
  fl_lee_controles respaldo-si
  cv_log "the status line during the new dump: [$(cv_visible "$(cv_ctl_text "$CV_LABEL1")")]"
  fl_suelta respaldo-datos1
  fl_cajas 60 "$CV_OUT/cajas-si.txt"
  cv_log "after the new dump: $(tr '\n' ' ' <"$CV_OUT/cajas-si.txt")"
fi
fl_suelta respaldo-datos1
despues=${despues:-$(date +%Y%m%d-%H%M%S)}
sello=$(apartados | sed -n 's/^RespaldoQMV \([0-9]\{8\}-[0-9]\{6\}\)\.sql$/\1/p')
cv_expect_eq "Yes: the dump and its counts kept aside, under one date and time" \
  "Filas del respaldo $sello.txt|RespaldoQMV $sello.sql" "$(apartados | tr '\n' '|' | sed 's/|$//')"
cv_expect_true "Yes: that date and time is the local time of the press ($antes to $despues): [$sello]" \
  eval '[[ -n $sello && ! $sello < $antes && ! $sello > $despues ]]'
cv_expect_true "Yes: the dump kept aside is the verified one" cmp -s "$CV_OUT/verificado.sql" "$CV_DIR/RespaldoQMV $sello.sql"
cv_expect_true "Yes: and its counts" cmp -s "$CV_OUT/verificado-filas.txt" "$CV_DIR/Filas del respaldo $sello.txt"
cv_expect_true "Yes: the status line named it" grep -qF "RespaldoQMV $sello.sql" <<<"$(cv_ctl_text "$CV_LABEL1")"
cv_expect_true "Yes: a new dump was made" test -s "$DUMP" -a "$DUMP" -nt "$CV_OUT/verificado.sql"
cv_close
cv_wait_exit 15 || fl_mata "the program that did not close"
