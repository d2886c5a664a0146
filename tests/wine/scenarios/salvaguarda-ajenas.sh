#!/usr/bin/env bash
# A restore of step 8 broken off on the server machine of
# actualizacion-servidor: the program ended by force while the restore held
# before the table datos2.vacia, then the restore itself, so that the new
# server holds some counted databases whole, one without a counted table and
# none of the last ones. Then data that no dump brought is put by hand into
# what the restore left: more rows in a counted table (datos1.clientes) and a
# table of the user's own in a counted database (datos2.notas). Started
# again, the program comes back to step 8 with a restore of its own under
# way: a press of "&Iniciar" must drop nothing and restore nothing, and name
# both databases it keeps; the same with the new server's messages in Spanish
# (what the program knows of the new server comes from its error numbers,
# not its words). Without the user's data, the press asks whether to drop the
# databases and restore again: No changes nothing. A trigger and a stored
# procedure put in those databases (no 4.0 dump brings either) keep them
# again, the box naming both. With the new server stopped, what it holds cannot be told: a press stops with a box and
# restores nothing.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_maquina
fl_restauracion_rota restaura-datos2.vacia

mq_latin1 <<'SQL' | mq_sql "$MQ_NUEVO"
INSERT INTO datos1.clientes (id, nombre, ciudad) VALUES (90001, 'Cliente nuevo', 'Cádiz'), (90002, 'Otro', NULL);
CREATE TABLE datos2.notas (id int, texto varchar(40));
INSERT INTO datos2.notas VALUES (1, 'mía');
SQL
fl_arranca 8
fl_pulsa_sin_cambios ajenas ok 'no se borran' datos1 datos2 'Proceso detenido' || cv_die "no press can follow"

# The server's messages in Spanish from here on (each press connects anew).
mq_sql "$MQ_NUEVO" -e "SET GLOBAL lc_messages = 'es_ES'"
cv_expect_true "the new server speaks Spanish: a database it lacks" \
  grep -q 'desconocida' <<<"$(mq_sql "$MQ_NUEVO" -e 'USE zorbetareportes' 2>&1)"
cv_expect_true "and a table it lacks" \
  grep -q 'no existe' <<<"$(mq_sql "$MQ_NUEVO" -e 'SELECT 1 FROM datos2.vacia' 2>&1)"
fl_pulsa_sin_cambios ajenas-es ok 'no se borran' datos1 datos2 'Proceso detenido' || cv_die "no press can follow"

mq_sql "$MQ_NUEVO" -e "DELETE FROM datos1.clientes WHERE id > 90000; DROP TABLE datos2.notas"
fl_pulsa_sin_cambios pregunta-no no '¿Borrarlas y restaurar de nuevo el respaldo?' datos1 datos2 || exit 1

mq_sql "$MQ_NUEVO" -e "CREATE TRIGGER datos1.alta_cliente BEFORE INSERT ON datos1.clientes FOR EACH ROW SET NEW.ciudad = NEW.ciudad;
  CREATE PROCEDURE datos2.cierre() SELECT 1"
fl_pulsa_sin_cambios obras ok 'no se borran' "La base de datos 'datos1' tiene el disparador 'alta_cliente'" \
  "La base de datos 'datos2' tiene el procedimiento 'cierre'" 'Proceso detenido' || cv_die "no press can follow"
mq_sql "$MQ_NUEVO" -e "DROP TRIGGER datos1.alta_cliente; DROP PROCEDURE datos2.cierre"

"$CV_LIB_DIR/mariadb-stop.sh" "$MQ_NUEVO"
reporte="$CV_DIR/Errores de la restauración.txt"
cv_expect_true "no report of a restore so far" test ! -e "$reporte"
cv_press_enter
if fl_espera_caja 'Atención' servidor-parado 60 'No se pudo saber qué tiene el servidor nuevo' 'Proceso detenido'; then
  cv_expect_true "servidor-parado: the box begins with it" \
    eval '[[ $(cv_msgbox_text) == "No se pudo saber qué tiene el servidor nuevo"* ]]'
  cv_msgbox_ok
  fl_cajas 3 "$CV_OUT/cajas-servidor-parado.txt"
  cv_expect_eq "servidor-parado: no other box after it" "" "$(cat "$CV_OUT/cajas-servidor-parado.txt")"
fi
cv_expect_true "servidor-parado: no restore ran (no report of one)" test ! -e "$reporte"
cv_alive || cv_die "servidor-parado: the program ended"
fl_lee_controles servidor-parado
cv_expect_steps "servidor-parado: step 8 still current, not done" ticked=XXXXXXXX.. bold=........X.
cv_expect_eq "servidor-parado: the settings still say the restore is under way" S \
  "$(cv_ini_get Programa 'Restauración en curso')"
cv_close
cv_wait_exit 15 || fl_mata "the program that did not close"
