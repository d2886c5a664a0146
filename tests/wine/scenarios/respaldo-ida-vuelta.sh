#!/usr/bin/env bash
# The stand-ins of the dump program and of the new client, round trip: a
# MariaDB server of the scenario's own plays the old server and holds
# databases "origen_..." (integers, decimals, doubles, dates, latin1 texts
# with accents, NULL, quotes, backslashes, CR LF, NUL and Ctrl-Z inside texts,
# every byte in a blob, MyISAM and InnoDB, a few thousand rows, an empty
# table); respalda.bat, written as the wizard writes it, runs mysqldump.exe;
# the dump has the old program's form (CR LF, the lines the verification
# looks for, TYPE=, no backquotes, one INSERT a row, the old escapes); then
# restaura.bat runs the client (as Location\Bin\mysql.exe) against a second
# server, and every table of "origen_..." has there the same rows, the same
# bytes and the same definition. The client's --force is proved apart on a
# small input, and both stand-ins fail with a message when no server answers.
. "$(dirname "$0")/../lib.sh"
cv_begin

origen="$CV_OUT/origen"
destino="$CV_OUT/destino"
cv_at_exit '"$CV_LIB_DIR/mariadb-stop.sh" "$origen" >/dev/null 2>&1'
cv_at_exit '"$CV_LIB_DIR/mariadb-stop.sh" "$destino" >/dev/null 2>&1'
for s in "$origen" "$destino"; do
  "$CV_LIB_DIR/mariadb-start.sh" "$s" >"$s.log" 2>&1 || cv_die "MariaDB did not start in $s" "$(cat "$s.log")"
done
export ODBCSYSINI=$origen   # both folders name the same driver
po=$(cat "$origen/puerto")
pd=$(cat "$destino/puerto")
libre=$(cat "$origen/puerto-libre")
# The host's client, latin1 both ways: what goes in is converted from UTF-8 here.
sql_en() { # folder [args]; statements on stdin
  local s=$1; shift
  mariadb --no-defaults --socket="$s/mysqld.sock" -uroot --default-character-set=latin1 -N -B "$@"
}
a_latin1() { iconv -f UTF-8 -t LATIN1; }

# --- the old server's data ----------------------------------------------------
a_latin1 <<'SQL' | sql_en "$origen"
SET SESSION max_recursive_iterations = 100000;
CREATE DATABASE origen_ventas;
USE origen_ventas;
CREATE TABLE clientes (
  id int(11) NOT NULL,
  nombre varchar(60) DEFAULT NULL,
  notas text,
  saldo decimal(12,2) DEFAULT NULL,
  alta date DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;
INSERT INTO clientes VALUES
  (1, 'Ñandú año café', 'Güemes, Peña y Muñoz', 1234.50, '2009-12-31'),
  (2, 'O''Neil "comillas"', 'barra \\ invertida', -0.75, NULL),
  (3, NULL, CONCAT('línea 1', CHAR(13, 10), 'línea 2'), NULL, '2010-02-28'),
  (4, CONCAT('nul', CHAR(0), 'y', CHAR(26), 'fin'), 'acaba en punto y coma;', 0.00, '2010-01-01'),
  (5, '', '-- no es un comentario', 99999999.99, '2008-07-15'),
  (6, 'create table x (y int)', CONCAT('tab', CHAR(9), 'y salto', CHAR(10), ';'), 1.00, NULL);
CREATE TABLE movimientos (
  id int(11) NOT NULL AUTO_INCREMENT,
  cliente int(11) NOT NULL DEFAULT '0',
  importe decimal(10,2) NOT NULL DEFAULT '0.00',
  cantidad bigint(20) DEFAULT NULL,
  factor double DEFAULT NULL,
  descripcion varchar(100) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY cliente (cliente)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
INSERT INTO movimientos (cliente, importe, cantidad, factor, descripcion)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
  SELECT 1 + i % 6, (i * 37 % 100000) / 100 - 250, IF(i % 11 = 0, NULL, i * 1000003),
         i / 7, IF(i % 13 = 0, NULL, CONCAT('Artículo nº ', i, IF(i % 3 = 0, ' «ñ»', ' O''Higgins \\ ')))
  FROM n;
CREATE TABLE adjuntos (
  id int(11) NOT NULL,
  datos blob,
  PRIMARY KEY (id)
) ENGINE=MyISAM;
INSERT INTO adjuntos
  WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 255)
  SELECT 1, GROUP_CONCAT(CHAR(i) ORDER BY i SEPARATOR '') FROM n;
INSERT INTO adjuntos VALUES (2, NULL), (3, '');
CREATE DATABASE origen_agenda;
USE origen_agenda;
CREATE TABLE citas (
  id int(11) NOT NULL,
  cuando datetime DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=MyISAM;
SQL
cv_expect_eq "the old server holds the rows" "3000" "$(sql_en "$origen" -e 'SELECT COUNT(*) FROM origen_ventas.movimientos')"
cv_expect_eq "and the blob holds every byte" "256" "$(sql_en "$origen" -e 'SELECT LENGTH(datos) FROM origen_ventas.adjuntos WHERE id = 1')"

# --- the dump, as step 0 makes it -----------------------------------------------
dir=$(cv_unix_path 'C:\Calverin')
mkdir -p "$dir" "$(cv_unix_path 'C:\mysql\bin')" "$(cv_unix_path 'C:\MySQL51\Bin')"
cp "$CALVERIN_STANDINS_DIR/mysqldump.exe" "$(cv_unix_path 'C:\mysql\bin\mysqldump.exe')"
cp "$CALVERIN_STANDINS_DIR/mysqlcliente.exe" "$(cv_unix_path 'C:\MySQL51\Bin\mysql.exe')"
printf '@echo off\r\n"c:\\mysql\\bin\\mysqldump" --all-databases --force >RespaldoQMV.sql\r\n' >"$dir/respalda.bat"
printf '@echo off\r\n%s --execute="SET GLOBAL max_allowed_packet=1073741824"\r\n%s %s\r\n' \
  '"C:\\MySQL51\\Bin\\mysql" --user=root' '"C:\\MySQL51\\Bin\\mysql" --user=root' \
  "--default-character-set=latin1 --max_allowed_packet=1073741824 --execute=\"SET SESSION sql_mode='NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES', character_set_server=latin1; source RespaldoQMV.sql;\" --force" \
  >"$dir/restaura.bat"

rc=0
(cd "$dir" && CALVERIN_PUERTO=$po timeout 120 wine cmd /c respalda.bat </dev/null >"$CV_OUT/respalda.out" 2>"$CV_OUT/respalda.err") || rc=$?
dump="$dir/RespaldoQMV.sql"
cp "$dump" "$CV_OUT/RespaldoQMV.sql" 2>/dev/null || true
cv_expect_eq "respalda.bat ends with the dump program's success" 0 "$rc"
cv_expect_eq "the dump program reports nothing" "" "$(grep -v -e 'wine32 is missing' -e 'syswow64' -e '^$' "$CV_OUT/respalda.err" || true)"
[ -s "$dump" ] || cv_die "no dump in C:\\Calverin"

# --- its form --------------------------------------------------------------------
lat() { printf '%s\r' "$1" | a_latin1; }          # an expected line: latin1, CR at its end
tiene() { LC_ALL=C grep -Fxq -- "$(lat "$1")" "$dump"; }    # the dump holds that whole line
cv_expect_eq "every line ends in CR LF" 0 "$(LC_ALL=C grep -c -v $'\r$' "$dump" || true)"
cv_expect_eq "first line: the old program's header" "-- MySQL dump 9.10" "$(head -n1 "$dump" | tr -d '\r')"
for base in origen_ventas origen_agenda; do
  cv_expect_true "database $base: CREATE DATABASE line" tiene "CREATE DATABASE /*!32312 IF NOT EXISTS*/ $base;"
  cv_expect_true "database $base: USE line" tiene "USE $base;"
done
# The verification's searches, as it makes them: lower case, "create database"
# and the name followed by ";"; "create table " + name + " (".
minus=$(tr 'A-Z' 'a-z' <"$dump")
cv_expect_true "the verification finds origen_ventas" \
  grep -q 'create database.*origen_ventas;' <<<"$minus"
for t in clientes movimientos adjuntos citas; do
  cv_expect_true "the verification finds table $t" grep -Fq "create table $t (" <<<"$minus"
done
# Each definition, from its first line to the one that ends it.
definicion() { LC_ALL=C awk -v t="CREATE TABLE $1 (" '$0 == t"\r" {d=1} d {print} d && /;\r$/ {exit}' "$dump" | tr -d '\r'; }
cv_expect_eq "the definition of clientes, in the old form" "CREATE TABLE clientes (
  id int(11) NOT NULL,
  nombre varchar(60) DEFAULT NULL,
  notas text DEFAULT NULL,
  saldo decimal(12,2) DEFAULT NULL,
  alta date DEFAULT NULL,
  PRIMARY KEY (id)
) TYPE=MyISAM;" "$(definicion clientes)"
cv_expect_true "movimientos ends TYPE=InnoDB with its counter" \
  grep -Exq '\) TYPE=InnoDB AUTO_INCREMENT=[0-9]+;' <<<"$(definicion movimientos | tail -n1)"
cv_expect_true "movimientos: its key, without backquotes" grep -Fxq "  KEY cliente (cliente)" <<<"$(definicion movimientos)"
cv_expect_eq "no ENGINE= and no backquote in any definition of origen_ventas" "" \
  "$(for t in clientes movimientos adjuntos; do definicion $t; done | grep -e 'ENGINE=' -e '`' || true)"
cv_expect_eq "citas, with no rows, has its definition and no INSERT" ") TYPE=MyISAM;" "$(definicion citas | tail -n1)"
cv_expect_eq "no INSERT into citas" 0 "$(grep -c '^INSERT INTO citas ' "$dump" || true)"
# One INSERT a row.
cv_expect_eq "one INSERT a row for movimientos" 3000 "$(LC_ALL=C grep -c '^INSERT INTO movimientos VALUES (.*);'$'\r''$' "$dump" || true)"
cv_expect_eq "one INSERT a row for clientes" 6 "$(LC_ALL=C grep -c '^INSERT INTO clientes VALUES (' "$dump" || true)"
# The rows, quoted and escaped as the old program wrote them, in latin1.
cv_expect_true "row 1: latin1 text, decimal bare, date quoted" \
  tiene "INSERT INTO clientes VALUES (1,'Ñandú año café','Güemes, Peña y Muñoz',1234.50,'2009-12-31');"
cv_expect_true "row 2: quotes and backslash escaped, NULL" \
  tiene "INSERT INTO clientes VALUES (2,'O\\'Neil \\\"comillas\\\"','barra \\\\ invertida',-0.75,NULL);"
cv_expect_true "row 3: CR LF escaped" \
  tiene "INSERT INTO clientes VALUES (3,NULL,'línea 1\\r\\nlínea 2',NULL,'2010-02-28');"
cv_expect_true "row 4: NUL and Ctrl-Z escaped" \
  tiene "INSERT INTO clientes VALUES (4,'nul\\0y\\Zfin','acaba en punto y coma;',0.00,'2010-01-01');"
cv_expect_true "row 6: tab as it is, LF escaped" \
  tiene "INSERT INTO clientes VALUES (6,'create table x (y int)','tab"$'\t'"y salto\\n;',1.00,NULL);"
cv_expect_true "a row of movimientos: bigint and double bare" \
  tiene "INSERT INTO movimientos VALUES (7,2,-247.41,7000021,1,'Artículo nº 7 O\\'Higgins \\\\ ');"
cv_expect_true "a row of movimientos with NULLs" \
  tiene "INSERT INTO movimientos VALUES (143,6,-197.09,NULL,20.428571428,NULL);"
cv_expect_true "empty blob and NULL blob" tiene "INSERT INTO adjuntos VALUES (2,NULL);"
cv_expect_true "empty blob" tiene "INSERT INTO adjuntos VALUES (3,'');"

# --- the restore, as step 8 makes it ------------------------------------------------
rc=0
(cd "$dir" && CALVERIN_PUERTO=$pd timeout 180 wine cmd /c restaura.bat </dev/null >"$CV_OUT/restaura.out" 2>"$CV_OUT/restaura.err") || rc=$?
errores=$(grep '^ERROR at line ' "$CV_OUT/restaura.err" | tr -d '\r' || true)
cv_log "the client reported $(grep -c . <<<"$errores" || true) failed statements (rc $rc)"
# The database each failed statement was in: the last USE before its line.
bases_fallidas=$(grep -o '^ERROR at line [0-9]*' <<<"$errores" | awk '{print $4}' |
  LC_ALL=C awk 'NR == FNR {pedidas[$1] = 1; next}
                /^USE / {b = $2; sub(/;\r?$/, "", b)}
                FNR in pedidas {print b}' - "$dump" | sort -u | tr '\n' ' ')
cv_log "databases with failed statements: [$bases_fallidas]"
cv_expect_eq "failed statements only where a new server has its own tables (mysql, performance_schema, sys)" "" \
  "$(tr ' ' '\n' <<<"$bases_fallidas" | grep -v -x -e mysql -e performance_schema -e sys -e '' || true)"
cv_expect_eq "the client's exit code says whether a statement failed" \
  "$([ -n "$errores" ] && echo 1 || echo 0)" "$rc"

# --- the two servers, table by table -----------------------------------------------
for bt in origen_ventas.clientes origen_ventas.movimientos origen_ventas.adjuntos origen_agenda.citas; do
  o=$(sql_en "$origen" -e "SELECT * FROM $bt ORDER BY 1")
  d=$(sql_en "$destino" -e "SELECT * FROM $bt ORDER BY 1" 2>&1 || true)
  cv_expect_eq "$bt: rows" "$(sql_en "$origen" -e "SELECT COUNT(*) FROM $bt")" \
    "$(sql_en "$destino" -e "SELECT COUNT(*) FROM $bt" 2>&1 || true)"
  cv_expect_eq "$bt: the rows' bytes (MD5 of all of them, ordered)" "$(md5sum <<<"$o")" "$(md5sum <<<"$d")"
  cv_expect_eq "$bt: CHECKSUM TABLE" "$(sql_en "$origen" -e "CHECKSUM TABLE $bt" | cut -f2)" \
    "$(sql_en "$destino" -e "CHECKSUM TABLE $bt" 2>&1 | cut -f2 || true)"
  cv_expect_eq "$bt: the definition" "$(sql_en "$origen" -e "SHOW CREATE TABLE $bt" | cut -f2)" \
    "$(sql_en "$destino" -e "SHOW CREATE TABLE $bt" 2>&1 | cut -f2 || true)"
done
cv_expect_eq "the accented text, byte for byte in latin1 on the new server" \
  "$(printf 'Ñandú año café' | a_latin1 | od -An -tx1 | tr -d ' \n' | tr a-f A-F)" \
  "$(sql_en "$destino" -e 'SELECT HEX(nombre) FROM origen_ventas.clientes WHERE id = 1')"
cv_expect_eq "the blob's 256 bytes on the new server" \
  "$(sql_en "$origen" -e 'SELECT MD5(datos) FROM origen_ventas.adjuntos WHERE id = 1')" \
  "$(sql_en "$destino" -e 'SELECT MD5(datos) FROM origen_ventas.adjuntos WHERE id = 1 AND LENGTH(datos) = 256')"

# --- the client's --force, on a small input -------------------------------------------
entrada="$CV_OUT/entrada.sql"
printf '%s\r\n' '-- comentario' '# otro' '' '/* un comentario */;' 'CREATE DATABASE prueba_cliente;' \
  'USE prueba_cliente;' 'CREATE TABLE t (' '  a int NOT NULL' ') TYPE=MyISAM;' 'INSERT INTO t VALUES (1);' \
  'INSERT INTO no_existe VALUES (1);' 'INSERT INTO t VALUES (2);' >"$entrada"
cliente() { # port args...; runs the client on $entrada, prints its exit code; stderr to $CV_OUT/cliente.err
  local p=$1; shift
  local r=0
  CALVERIN_PUERTO=$p timeout 60 wine "$CALVERIN_STANDINS_DIR/mysqlcliente.exe" "$@" <"$entrada" \
    >/dev/null 2>"$CV_OUT/cliente.err" || r=$?
  echo "$r"
}
cv_expect_eq "--force: the exit code says a statement failed" 1 "$(cliente "$pd" --force --user=root)"
cv_expect_eq "--force: the failure on stderr, with its line" "1" \
  "$(grep -c "^ERROR at line 11: 1146 " "$CV_OUT/cliente.err" || true)"
cv_expect_eq "--force: the statement after the failure ran" "1 2" \
  "$(sql_en "$destino" -e 'SELECT GROUP_CONCAT(a ORDER BY a SEPARATOR " ") FROM prueba_cliente.t')"
cv_expect_eq "--force: TYPE= became ENGINE=" "MyISAM" \
  "$(sql_en "$destino" -e "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'prueba_cliente'")"
sql_en "$destino" -e 'DROP DATABASE prueba_cliente'
cv_expect_eq "without --force: the exit code says a statement failed" 1 "$(cliente "$pd" --user=root)"
cv_expect_eq "without --force: nothing ran after the failure" "1" \
  "$(sql_en "$destino" -e 'SELECT GROUP_CONCAT(a ORDER BY a SEPARATOR " ") FROM prueba_cliente.t')"
printf '%s\r\n' 'USE prueba_cliente;' 'INSERT INTO t VALUES (3);' >"$entrada"
cv_expect_eq "a clean input: exit code 0" 0 "$(cliente "$pd" --force)"

# --- no server -------------------------------------------------------------------------
r=0
CALVERIN_PUERTO=$libre timeout 60 wine "$CALVERIN_STANDINS_DIR/mysqldump.exe" --all-databases --force \
  </dev/null >"$CV_OUT/sin-servidor.sql" 2>"$CV_OUT/sin-servidor.err" || r=$?
cv_expect_true "the dump program without a server: non-zero exit code" test "$r" -ne 0
cv_expect_true "and a message on stderr" grep -q "^mysqldump: no se pudo conectar" "$CV_OUT/sin-servidor.err"
r=0
timeout 60 wine "$CALVERIN_STANDINS_DIR/mysqlcliente.exe" --force --port="$libre" <"$entrada" \
  >/dev/null 2>"$CV_OUT/sin-servidor-cliente.err" || r=$?
cv_expect_true "the client without a server (port from --port): non-zero exit code" test "$r" -ne 0
cv_expect_true "and a message on stderr" grep -q "^mysql: no se pudo conectar" "$CV_OUT/sin-servidor-cliente.err"
