#!/usr/bin/env bash
# Values, not only rows. On the server machine of actualizacion-servidor:
#  - a value of the old server changes after the dump has gone past its table
#    and before the verification reads it (the same rows): step 1 stops with
#    the table named in the report, and nothing is uninstalled;
#  - then, the dump made again, the restore goes to a client that takes the
#    dump's bytes for UTF-8 whatever restaura.bat asks of it (the accented
#    latin1 letters reach the new server as "?") and a new server that clips a DECIMAL the old one kept wider
#    (the client makes the column narrower, the server takes the value with a
#    warning): the same rows everywhere, and step 8 stops with both tables
#    and their columns named in "Errores de la restauración.txt".
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

# The client's faults, for every process of the prefix; a new server that
# clips with a warning instead of refusing the row.
export CALVERIN_CLIENTE_UTF8=forzado
export CALVERIN_CLIENTE_TIPO='decimal(7,2)=decimal(5,2)'
MQ_NUEVO_OPCIONES='--sql-mode='
fl_maquina
mq_latin1 <<'SQL' | mq_sql "$MQ_VIEJO"
CREATE TABLE datos2.precios (id int NOT NULL, importe decimal(7,2), PRIMARY KEY (id)) ENGINE=MyISAM;
INSERT INTO datos2.precios VALUES (1, 10.50), (2, 1234.56), (3, NULL), (4, 99999.99);
SQL

# (a) The dump held before its last database; meanwhile a name of
# datos1.clientes changes.
fl_arma respaldo-zorbetareportes
cv_start_shown
MQ_ANTES=$(mq_otros_programas)
cv_press_enter
fl_espera_pausa respaldo-zorbetareportes 120 || cv_die "the dump did not reach its last database"
mq_latin1 <<'SQL' | mq_sql "$MQ_VIEJO"
UPDATE datos1.clientes SET nombre = 'Nombre cambiado' WHERE id = 7;
SQL
fl_suelta respaldo-zorbetareportes
if fl_espera_caja 'Errores detectados' valores-respaldo 120 'Hay inconsistencias en el respaldo' 'Proceso cancelado'; then
  cv_msgbox_ok
  cv_wait_gone 'Errores detectados'
fi
reporte=$(cv_unix_path "$MQ_CARPETA\\Errores del respaldo.txt")
cv_expect_true "the report names the table whose values changed" \
  grep -qF "La tabla 'datos1.clientes' tiene valores distintos en el respaldo y en el servidor" \
  <(iconv -f CP1252 -t UTF-8 <"$reporte")
cv_expect_eq "and no other table" 1 "$(iconv -f CP1252 -t UTF-8 <"$reporte" | grep -c 'valores distintos')"
cv_expect_eq "step 1 stopped the run: back to step 0 by hand" "0 N" \
  "$(cv_ini_get Programa 'Proceso actual') $(cv_ini_get Programa 'Proceso automático')"
cv_expect_true "nothing uninstalled: the old server's entry is there" \
  cv_reg_get "$CV_UNINSTALL32\\$MQ_SERVIDOR_VIEJO" UninstallString /reg:64
cv_close
cv_wait_exit 15 || fl_mata "the program that did not close"

# (b), (c) The whole run again from the dump, in automatic mode.
ini=$(cv_read_ini | tr -d '\r' | sed -e 's/^Proceso automático=.*/Proceso automático=S/')
cv_write_ini <<<"$ini"
fl_corre_hasta_clave
fl_clave
if fl_espera_caja 'Errores detectados' valores-restauracion 180 'La restauración no trajo al servidor nuevo todas las filas del respaldo con sus valores'; then
  cv_msgbox_no restauracion-no '¿Seguir de todos modos con estas diferencias?'
  cv_wait_gone 'Errores detectados'
fi
fl_cajas 5 "$CV_OUT/cajas.txt"
cv_expect_eq "the No stops the run: no other box" "" "$(cat "$CV_OUT/cajas.txt")"
cv_expect_eq "still at step 8" 8 "$(cv_ini_get Programa 'Proceso actual')"
errores=$(cv_unix_path "$MQ_CARPETA\\Errores de la restauración.txt")
iconv -f CP1252 -t UTF-8 <"$errores" >"$CV_OUT/errores-restauracion.txt" || true
cv_log "Errores de la restauración.txt: $(tr '\r\n' '  ' <"$CV_OUT/errores-restauracion.txt")"
cv_expect_true "the accented text read as UTF-8: datos1.clientes and its column nombre named" \
  grep -qE "datos1\.clientes.*valores distintos.*nombre" "$CV_OUT/errores-restauracion.txt"
cv_expect_true "the clipped DECIMAL: datos2.precios and its column importe named, with the row that differs" \
  grep -qE "datos2\.precios.*valores distintos.*\(columnas: importe\)\. Por ejemplo, la fila con id = '2' en el servidor nuevo\." \
  "$CV_OUT/errores-restauracion.txt"
cv_expect_eq "with the same rows on both servers" "1500 4" \
  "$(fl_cuenta_sql "$MQ_NUEVO" datos1.clientes) $(fl_cuenta_sql "$MQ_NUEVO" datos2.precios)"
cv_expect_eq "the new server clipped the value" "999.99" \
  "$(mq_sql "$MQ_NUEVO" -e 'SELECT importe FROM datos2.precios WHERE id = 2')"
cv_close
cv_wait_exit 15 || true
