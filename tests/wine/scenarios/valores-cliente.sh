#!/usr/bin/env bash
# A customer's data on the prepared server machine: what the old server took
# and a new server set up as the 5.1 installer may set it up refuses or
# changes. The old server runs without a strict mode (ALLOW_INVALID_DATES
# alone, as 4.0 checked dates) and holds, in a latin1 table of an application
# database, a row whose AUTO_INCREMENT key is 0, dates with a day past their
# month's end, ENUM's error value '' and accented texts. The new server is
# strict (STRICT_TRANS_TABLES, NO_ENGINE_SUBSTITUTION) with utf8 as its
# character set, and its client takes the dump for utf8 unless told otherwise.
#
#  - First press: step 0 dumps, step 1 verifies and asks in the box "Valores
#    que cambiarán", which names each kind; the report names each column and
#    kind with a row as example. No: the run stops at step 1 with nothing
#    uninstalled, the old server running, no restart, step 1 the saved step.
#  - Second press: the same question; Sí: the whole run to "Proceso
#    terminado", across the restart, root's password at step 8. Every value
#    of the old server is in the new one: the 0 key still 0, the dates and
#    the '' kept, the texts' latin1 bytes, every table latin1.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

export CALVERIN_CLIENTE_UTF8=1
MQ_VIEJO_OPCIONES='--sql-mode=ALLOW_INVALID_DATES'
MQ_NUEVO_OPCIONES='--sql-mode=STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION --character-set-server=utf8'
mq_carpetas "$CALVERIN_WINE_DIR/scenarios/$CV_NAME"
cv_begin
mq_maquina_servidor

# The customer's table, filled under the old server's own mode; the 0 key
# came from an UPDATE, as no insert of 0 keeps it.
mq_latin1 <<'SQL' | mq_sql "$MQ_VIEJO"
CREATE TABLE datos1.movimientos (
  id int(11) NOT NULL AUTO_INCREMENT,
  fecha date DEFAULT NULL,
  estado enum('a','b') DEFAULT NULL,
  nota varchar(40) DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;
INSERT INTO datos1.movimientos VALUES (1, '2004-02-30', 'b', 'Ídolo'), (2, '2004-03-01', '', 'pingüino'),
  (3, '2004-04-31', 'a', NULL), (4, '2004-01-15', 'a', 'Añoranza');
UPDATE datos1.movimientos SET id = 0 WHERE id = 4;
SQL
mq_cifras "$MQ_VIEJO" >"$CV_OUT/cifras-viejo.txt"

# The table's rows as the new server must keep them: key, date, the ENUM's
# text and index, the text's bytes.
filas() { # folder
  mq_sql "$1" -e "SELECT id, fecha, CONCAT('[', estado, ']'), estado + 0, HEX(nota) FROM datos1.movimientos ORDER BY id" 2>&1 |
    tr '\t' ' '
}
# Each application table and its character set.
juegos() { # folder
  mq_sql "$1" -e "SELECT CONCAT(t.TABLE_SCHEMA, '.', t.TABLE_NAME), c.CHARACTER_SET_NAME
    FROM information_schema.TABLES t JOIN information_schema.COLLATION_CHARACTER_SET_APPLICABILITY c
      ON c.COLLATION_NAME = t.TABLE_COLLATION
    WHERE t.TABLE_SCHEMA NOT IN ($MQ_PROPIAS) AND t.TABLE_TYPE = 'BASE TABLE' ORDER BY 1" 2>&1 | tr '\t' ' '
}
filas "$MQ_VIEJO" >"$CV_OUT/filas-viejo.txt"
juegos "$MQ_VIEJO" >"$CV_OUT/juegos-viejo.txt"
cv_expect_eq "the old server holds what 4.0 held: the 0 key, the days past the month's end, the ENUM's ''" \
  "0 2004-01-15 [a] 1 $(mq_hex_latin1 'Añoranza')
1 2004-02-30 [b] 2 $(mq_hex_latin1 'Ídolo')
2 2004-03-01 [] 0 $(mq_hex_latin1 'pingüino')
3 2004-04-31 [a] 1 NULL" "$(cat "$CV_OUT/filas-viejo.txt")"
cv_expect_eq "every table of the old server is latin1" "" "$(grep -v ' latin1$' "$CV_OUT/juegos-viejo.txt" || true)"

# The report's lines of the table, each a column and a kind with a row as
# example; no other line. The box's summary: each kind once.
# (The MariaDB server playing 4.0 keeps its own tables in Aria and lists
# performance_schema, whose engine is of its own name: the dump holds them
# and the new server of 5.1 would lack both engines, a line each and a kind
# of the box. A 4.0 server's own tables are MyISAM and it has no
# performance_schema: those lines are this machine's, not the customer's.)
REPORTE="$CV_DIR/Errores del respaldo.txt"
PROPIAS="^ +La tabla '(mysql|performance_schema)\.[a-z_]+' usa un motor de tablas que el servidor nuevo no tiene \(TYPE=(Aria|PERFORMANCE_SCHEMA)\): "
LINEAS=("La columna 'datos1\.movimientos\.id' tiene 1 valor 0 en una columna AUTO_INCREMENT: .+\. Por ejemplo, la fila con id = '0'\."
  "La columna 'datos1\.movimientos\.fecha' tiene 2 fechas con un día que su mes no tiene: .+\. Por ejemplo, la fila con id = '[13]'\."
  "La columna 'datos1\.movimientos\.estado' tiene 1 valor vacío \(''\) que no es ninguno de los del ENUM: .+\. Por ejemplo, la fila con id = '2'\.")
revisa_reporte() { # what
  local t f falta="" otras
  t=$(iconv -f CP1252 -t UTF-8 <"$REPORTE" 2>/dev/null | tr -d '\r' || true)
  printf '%s\n' "$t" >"$CV_OUT/reporte-$1.txt"
  otras=$(grep -v '^ *$' <<<"$t" | grep -vE "$PROPIAS" || true)
  for f in "${LINEAS[@]}"; do
    [ "$(grep -cE "^ +$f\$" <<<"$t")" = 1 ] || falta+="${falta:+, }[$f]"
    otras=$(grep -vE "^ +$f\$" <<<"$otras" || true)
  done
  cv_expect_eq "$1: the report names each column and kind once, with a row as example" "" "$falta"
  cv_expect_eq "$1: and nothing else of the application's databases" "" "$otras"
  MOTORES=$(grep -cE "$PROPIAS" <<<"$t" || true)
  cv_log "$1: $MOTORES lines of the server's own tables' engines"
}
revisa_caja() { # what
  local t
  t=$(cv_msgbox_text | tr -d '\r')
  cv_expect_eq "$1: the box lists the three kinds of values" 3 \
    "$(grep '^  - ' <<<"$t" | grep -vc ' tablas\? con un motor de tablas que el servidor nuevo no tiene: ' || true)"
  if [ "$MOTORES" -gt 0 ]; then
    cv_expect_true "$1: and the server's own tables' engines as one kind" \
      grep -qxE "  - $MOTORES tablas? con un motor de tablas que el servidor nuevo no tiene: .+" <<<"$t"
  fi
}
PREGUNTA=('fechas con un día que su mes no tiene' 'ENUM' 'AUTO_INCREMENT' 'Errores del respaldo.txt'
  '¿Seguir con la actualización?')

# --- the first press: No ------------------------------------------------------
cv_start_shown
MQ_ANTES=$(mq_otros_programas)
cv_press_enter
fl_espera_caja 'Valores que cambiarán' pregunta-no 180 "${PREGUNTA[@]}" ||
  cv_die "no question about the values at step 1"
revisa_reporte pregunta-no
revisa_caja pregunta-no
cv_msgbox_no pregunta-no "${PREGUNTA[@]}" || true
cv_wait_gone 'Valores que cambiarán'
fl_cajas 3 "$CV_OUT/cajas-no.txt"
cv_expect_eq "No: no other box" "" "$(cat "$CV_OUT/cajas-no.txt")"
cv_alive || cv_die "No: the program ended"
fl_lee_controles no
cv_expect_steps "No: step 0 done, step 1 current and not done" ticked=X......... bold=.X........
cv_expect_eq "No: the saved step is 1" 1 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_eq "No: the old server's uninstall entry is there" 'C:\standins\paquete.exe C:\standins\desinstala-servidor.txt' \
  "$(cv_reg_get "$CV_UNINSTALL32\\$MQ_SERVIDOR_VIEJO" UninstallString /reg:64 || true)"
cv_expect_eq "No: the old driver's uninstall entry is there" "C:\\standins\\desinstala.exe \"$MQ_ODBC_VIEJO\"" \
  "$(cv_reg_get "$CV_UNINSTALL32\\$MQ_ODBC_VIEJO" UninstallString /reg:64 || true)"
cv_expect_true "No: no uninstaller ran" test ! -s "$MQ_STANDINS_LOG" -a ! -e "$MQ_PEDIDOS/para-viejo"
cv_expect_eq "No: the old server still runs" responde "$(mq_responde && echo responde || echo parado)"
cv_expect_eq "No: no restart, the same program" "" "$(mq_nuevos_programas | grep -vx "$CV_PID" || true)"
bitacora=$(iconv -f CP1252 -t UTF-8 <"$CV_DIR/Calverin.log" | tr -d '\r' | cut -c20-)
cv_expect_eq "No: the log ends the run at the answer, step 1 begun and not ended" \
  '  Paso 1: inicio|  Respuesta a "Valores que cambiarán": No' \
  "$(grep -E '^  (Paso [0-9]+ \(.*\): (inicio|fin)|Respuesta a "Valores que cambiarán": )' <<<"$bitacora" |
    sed -E 's/ \(.*\)//' | tail -n2 | tr '\n' '|' | sed 's/|$//')"

# --- the second press: Sí, and the whole run -----------------------------------
cv_press_enter
fl_espera_caja 'Valores que cambiarán' pregunta-si 180 "${PREGUNTA[@]}" ||
  cv_die "no question about the values at step 1, pressed again"
revisa_reporte pregunta-si
revisa_caja pregunta-si
cv_msgbox_yes pregunta-si "${PREGUNTA[@]}" || cv_die "the question could not be answered Sí"
cv_wait_gone 'Valores que cambiarán'
mq_sigue_hasta_fin

# --- every value in the new server ---------------------------------------------
mq_revisa_final
cv_expect_eq "the new server was strict and utf8" "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION utf8mb3" \
  "$(mq_sql "$MQ_NUEVO" -e 'SELECT @@GLOBAL.sql_mode, @@GLOBAL.character_set_server' 2>&1 | tr '\t' ' ')"
filas "$MQ_NUEVO" >"$CV_OUT/filas-nuevo.txt"
cv_log "datos1.movimientos on the new server: $(tr '\n' '|' <"$CV_OUT/filas-nuevo.txt")"
nuevo() { mq_sql "$MQ_NUEVO" -e "$1" 2>&1; }
cv_expect_eq "the 0 key still 0, on its own row, none renumbered" "0 3 4 $(mq_hex_latin1 'Añoranza')" \
  "$(nuevo "SELECT MIN(id), MAX(id), COUNT(*), (SELECT HEX(nota) FROM datos1.movimientos WHERE id = 0) FROM datos1.movimientos" |
    tr '\t' ' ')"
cv_expect_eq "the days past the month's end kept" "2004-02-30 2004-04-31" \
  "$(nuevo "SELECT fecha FROM datos1.movimientos WHERE id IN (1, 3) ORDER BY id" | tr '\n' ' ' | sed 's/ $//')"
cv_expect_eq "ENUM's '' kept (its index 0)" "[] 0" \
  "$(nuevo "SELECT CONCAT('[', estado, ']'), estado + 0 FROM datos1.movimientos WHERE id = 2" | tr '\t' ' ')"
cv_expect_eq "the accented texts' latin1 bytes" \
  "$(mq_hex_latin1 'Ídolo') $(mq_hex_latin1 'pingüino')" \
  "$(nuevo "SELECT HEX(nota) FROM datos1.movimientos WHERE id IN (1, 2) ORDER BY id" | tr '\n' ' ' | sed 's/ $//')"
cv_expect_eq "the whole table as on the old server" "$(cat "$CV_OUT/filas-viejo.txt")" "$(cat "$CV_OUT/filas-nuevo.txt")"
juegos "$MQ_NUEVO" >"$CV_OUT/juegos-nuevo.txt"
cv_expect_eq "every table of the old server is latin1 in the new one" "$(cat "$CV_OUT/juegos-viejo.txt")" \
  "$(awk 'NR == FNR { k[$1]; next } $1 in k' "$CV_OUT/juegos-viejo.txt" "$CV_OUT/juegos-nuevo.txt")"
bitacora=$(iconv -f CP1252 -t UTF-8 <"$CV_DIR/Calverin.log" | tr -d '\r' | cut -c20-)
cv_expect_eq "the log: the question asked twice, answered No then Sí" "No|Sí" \
  "$(sed -n 's/^  Respuesta a "Valores que cambiarán": //p' <<<"$bitacora" | tr '\n' '|' | sed 's/|$//')"
cv_expect_true "the log: the restore check found no difference" \
  grep -qE '^  Comprobación de la restauración: [0-9]+ tablas comprobadas en el servidor nuevo; 0 diferencias\.$' <<<"$bitacora"
