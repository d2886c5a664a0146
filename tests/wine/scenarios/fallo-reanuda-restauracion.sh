#!/usr/bin/env bash
# The program's Windows process ended by force in the middle of the restore
# (step 8), as Task Manager's "End task" would, on the server machine of
# actualizacion-servidor: the restore script goes on by itself. The user
# starts the program again at once and presses "&Iniciar": no second restore
# may start on top of the first. Once the first has ended, the user starts the
# program again, presses "&Iniciar" and gives root's password once more. The run must end as a whole run does: every table with the old
# server's rows and bytes, no row twice (datos2.movimientos, test.t and
# temporalita1.tmp have no primary key), root's login, the data sources, the
# copied files.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_maquina
# A table of the application without a primary key: rows restored twice stay.
mq_latin1 <<'SQL' | mq_sql "$MQ_VIEJO"
CREATE TABLE datos2.movimientos (fecha date, articulo varchar(10), cantidad int, nota varchar(40))
  ENGINE=MyISAM DEFAULT CHARSET=latin1;
INSERT INTO datos2.movimientos
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
  SELECT DATE_ADD('2009-01-01', INTERVAL i DAY), CONCAT('A', LPAD(1 + i % 800, 5, '0')), i % 17,
         IF(i % 9 = 0, NULL, 'devolución')
  FROM n;
SQL
mq_cifras "$MQ_VIEJO" >"$CV_OUT/cifras-viejo.txt"
fl_corre_hasta_clave

# The restore held first at its third database: the window shows, beside
# the time, the share of the counted rows on the new server (1 to 99 %) and
# the time left, and the bar in view at the share.
fl_arma restaura-datos2
# The restore stops before its last database: the tables without a primary
# key (temporalita1.tmp, test.t) are restored by then.
fl_arma restaura-zorbetareportes
fl_clave
fl_espera_pausa restaura-datos2 60 || cv_die "the restore did not reach its third database"
re='Restauración: [0-9:]+ transcurridos · (aprox\. )?([0-9]+) % · quedan unos [0-9]+ min'
visto=""
for i in $(seq 30); do
  cv_read_controls "restaurando-$i"
  texto=$(cv_ctl_text "$CV_LABEL1")
  if [[ $texto =~ $re ]] && [ "${BASH_REMATCH[2]}" -ge 1 ] && [ "${BASH_REMATCH[2]}" -le 99 ] &&
    [ "$(cv_ctl "$CV_BARRA" visible)" = 1 ] && [ "$(cv_ctl "$CV_BARRA" posicion)" = "${BASH_REMATCH[2]}" ]; then
    visto=${texto##*$'\n'}
    cv_screenshot restaurando
    break
  fi
  sleep 0.5
done
cv_log "the restore held at datos2, read $i times: [$(cv_visible "$texto")]"
cv_expect_true "held at datos2: Label1 with the share (1 to 99 %) and \"quedan\", the bar in view at the share" \
  test -n "$visto"
fl_suelta restaura-datos2
fl_espera_pausa restaura-zorbetareportes 60 || cv_die "the restore did not reach its last database"
fl_mata "step 8, the restore script running"
cv_log "step 8 ended by force: on the new server datos2.movimientos holds $(fl_cuenta_sql "$MQ_NUEVO" datos2.movimientos) rows, test.t $(fl_cuenta_sql "$MQ_NUEVO" test.t)," \
  "temporalita1.tmp $(fl_cuenta_sql "$MQ_NUEVO" temporalita1.tmp)"
# Started again at once, while the first restore still runs: a press must not
# start a second restore on top of it.
fl_arranca 8
cv_press_enter
fl_cajas 15 "$CV_OUT/cajas-durante.txt"
cv_log "the press while the first restore still runs: $(tr '\n' ' ' <"$CV_OUT/cajas-durante.txt")"
cv_expect_true "step 8 again, the first restore still running: the run stops with a box \"Atención\"" \
  grep -q '^Atención: .*Proceso detenido' "$CV_OUT/cajas-durante.txt"
cv_expect_eq "and no second restore runs beside it" 1 "$(fl_procesos 'MySQL Server 5.1\Bin\mysql' | wc -l)"
cv_expect_eq "nothing restored twice meanwhile" 400 "$(fl_cuenta_sql "$MQ_NUEVO" datos2.movimientos)"
cv_close
cv_wait_exit 15 || fl_mata "the program that did not close"
fl_suelta restaura-zorbetareportes
fl_espera 60 "the restore script's end" fl_ninguno 'MySQL Server 5.1\Bin\mysql'
cv_log "the restore script ended by itself: datos2.movimientos $(fl_cuenta_sql "$MQ_NUEVO" datos2.movimientos) rows, test.t $(fl_cuenta_sql "$MQ_NUEVO" test.t) rows, temporalita1.tmp $(fl_cuenta_sql "$MQ_NUEVO" temporalita1.tmp)"

fl_arranca 8
cv_press_enter
cv_wait_password_dialog "paso8-de-nuevo" 60 || cv_die "no password dialog at step 8 again"
fl_clave
fl_cajas 120 "$CV_OUT/cajas.txt"
cv_expect_eq "step 8 again: the run ends with the \"Fin\" box and no other" "Fin: Proceso terminado" \
  "$(sed 's/ *$//' "$CV_OUT/cajas.txt")"
cv_wait_exit 20 || true
cv_log "after the second pass of step 8: datos2.movimientos $(fl_cuenta_sql "$MQ_NUEVO" datos2.movimientos) rows, test.t $(fl_cuenta_sql "$MQ_NUEVO" test.t) rows, temporalita1.tmp $(fl_cuenta_sql "$MQ_NUEVO" temporalita1.tmp)"

mq_revisa_final
