#!/usr/bin/env bash
# A restore of step 8 broken off in the middle of the database
# "actualizaciones" (the program ended by force while the restore held before
# its second table, then the restore itself), on the server machine of
# actualizacion-servidor with a table without a primary key in that database
# (actualizaciones.registro): rows restored twice would stay. The
# verification does not check that database, but the dump carries it and the
# restore brings it back, so its counts go with the others'. Started again,
# the program asks before it drops what the restore left: No changes
# nothing; Yes drops it and restores again. The run must end as a whole run
# does: every table of the old server with its rows and bytes, no row twice.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_maquina
mq_latin1 <<'SQL' | mq_sql "$MQ_VIEJO"
CREATE TABLE actualizaciones.registro (fecha date, version int, nota varchar(40)) ENGINE=MyISAM DEFAULT CHARSET=latin1;
INSERT INTO actualizaciones.registro
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
  SELECT DATE_ADD('2008-01-01', INTERVAL i DAY), 1 + i % 3, IF(i % 5 = 0, NULL, 'instalación')
  FROM n;
SQL
mq_cifras "$MQ_VIEJO" >"$CV_OUT/cifras-viejo.txt"
fl_restauracion_rota restaura-actualizaciones.versiones
cv_expect_eq "broken off in the middle of actualizaciones: its first table restored, the second not" \
  "50 missing" "$(fl_cuenta_sql "$MQ_NUEVO" actualizaciones.registro) $(fl_cuenta_sql "$MQ_NUEVO" actualizaciones.versiones >/dev/null && echo there || echo missing)"

fl_arranca 8
if fl_pulsa_sin_cambios pregunta-no no '¿Borrarlas y restaurar de nuevo el respaldo?' actualizaciones; then
  cv_press_enter
  if fl_espera_caja 'Atención' pregunta-si 60 '¿Borrarlas y restaurar de nuevo el respaldo?' actualizaciones &&
    cv_msgbox_yes pregunta-si '¿Borrarlas y restaurar de nuevo el respaldo?'; then
    cv_wait_password_dialog paso8-de-nuevo 60 || cv_die "no password dialog at step 8 again"
    fl_clave
    fl_cajas 120 "$CV_OUT/cajas.txt"
    cv_expect_eq "Yes: the run ends with the \"Fin\" box and no other" "Fin: Proceso terminado" \
      "$(sed 's/ *$//' "$CV_OUT/cajas.txt")"
  fi
fi
cv_wait_exit 20 || fl_mata "the program that did not end"
cv_log "at the end: actualizaciones.registro holds $(fl_cuenta_sql "$MQ_NUEVO" actualizaciones.registro) rows"
mq_revisa_final
