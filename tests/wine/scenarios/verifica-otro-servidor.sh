#!/usr/bin/env bash
# The server machine of actualizacion-servidor after its restart (steps 0 to
# 4 done: the dump verified on the old server, which was then uninstalled
# and stopped), taken on in manual mode. A first pass installs the new
# server (steps 5 to 7), which runs empty. A second pass with only "Verificar
# respaldo" ticked meets that server: one box names the server the dump was
# verified on and the one that answers now, and says that nothing was
# changed; the counts, the dump and the settings file stay byte for byte,
# and no "Proceso terminado" follows.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_verificado_sin_servidor_viejo
DUMP="$CV_DIR/RespaldoQMV.sql"
FILAS="$CV_DIR/Filas del respaldo.txt"
cv_expect_true "the counts name the server they were taken on" \
  grep -qE $'^Servidor verificado\t[^\t]+\t.+/\r$' "$FILAS"
# (each server's data folder as MariaDB gives it: the host's path, with its slash)
cv_expect_eq "the old server's data folder, as the server gives it" "$MQ_VIEJO/datos/" \
  "$(sed -n $'1s/^Servidor verificado\t[^\t]*\t\\(.*\\)\r$/\\1/p' "$FILAS")"

fl_manual_tras_reinicio

# The first pass: the new server, its administrator and driver.
for i in 0 1 2 3 4 5 6 7; do cv_click_step_box "$i"; done
cv_expect_steps "ticked: steps 5-7" ticked=.....XXX..
MQ_ANTES=$(mq_otros_programas)
cv_press_enter
mq_sigue ultimo 150 || cv_die "the first pass did not end"
cv_expect_msgbox Fin instalado "Proceso terminado" 10
[ -S "$MQ_NUEVO/mysqld.sock" ] || cv_die "the new server is not running"
cv_expect_true "the new server answers on the port" mq_responde
cp "$CV_DIR/Calverin.ini" "$CV_OUT/ini-antes.ini"

# The second pass: only the verification, against the new, empty server.
for i in 5 6 7 1; do cv_click_step_box "$i"; done
cv_expect_steps "ticked: step 1" ticked=.X........
cv_press_enter
if fl_espera_caja 'Atención' otro-servidor 60 'ya se verificó con el servidor anterior' \
  "carpeta de datos $MQ_VIEJO/datos/" 'Ahora responde otro servidor' "$MQ_NUEVO/datos/" 'No se cambió nada' \
  'Desmarque el paso "Verificar respaldo"'; then
  cv_expect_true "not the box of a dump with inconsistencies" \
    eval '! grep -q inconsistencias <<<"$(cv_msgbox_text)"'
  cv_msgbox_close
  cv_wait_until 5 mq_ausente 'Atención' || true
  fl_cajas 10 "$CV_OUT/cajas-despues.txt"
  cv_expect_eq "the step stopped there: no other box" "" "$(cat "$CV_OUT/cajas-despues.txt")"
fi
cv_expect_true "the counts as they were, byte for byte" cmp "$CV_OUT/verificado-filas.txt" "$FILAS"
cv_expect_true "the dump as it was" cmp -s "$CV_OUT/verificado.sql" "$DUMP"
cv_expect_true "the settings file as it was" cmp "$CV_OUT/ini-antes.ini" "$CV_DIR/Calverin.ini"
cv_expect_true "the report says why" grep -q 'ya se verific' "$CV_DIR/Errores del respaldo.txt"
cv_alive || cv_die "the program ended after the pass"
cv_close
cv_wait_exit 15 || fl_mata "the program that did not close"
