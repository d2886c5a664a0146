#!/usr/bin/env bash
# Step 8 restores what the old server kept, whatever rules the new server was
# configured with. The new server is set up as its installer may set it up:
# strict (STRICT_TRANS_TABLES), utf8 for the server, a packet of 1 MB, and the
# client's default character set utf8 (CALVERIN_CLIENTE_UTF8=1). The dump, in
# the old dump program's form (unquoted names, TYPE=MyISAM, no SET lines),
# holds what 4.0 accepted: a date past its month's end, ENUM's error value '',
# 0 in an AUTO_INCREMENT column, latin1 accented texts and a row of 2 MB.
# restaura.bat, written and run by the program as step 8 runs it (cmd, the
# stand-in client as Location\Bin\mysql.exe), brings every value over as the
# dump holds it, into a database and tables in latin1 with latin1_swedish_ci;
# read back with the server's own client.
# On the way, step 8's mark of a restore under way ([Programa] "Restauración
# en curso"): a restaura.bat changed while root's password is asked is not
# run and leaves no mark; the check after the restore finds the values of
# reglas.fichas other than the counts say (their digest there is made up),
# "No" to its box keeps the mark S, and the next press checks again without
# restoring; "Sí" then ends the pass with the mark N.
. "$(dirname "$0")/../lib.sh"
cv_begin
CALVERIN_MARIADB_OPCIONES="--sql-mode=STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION --character-set-server=utf8 --max-allowed-packet=1M" \
  cv_servidor_propio
sql() { mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot -N -B -e "$1"; }
cv_expect_eq "the new server as its installer may leave it" "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION utf8mb3 1048576" \
  "$(sql 'SELECT @@GLOBAL.sql_mode, @@GLOBAL.character_set_server, @@GLOBAL.max_allowed_packet' | tr '\t' ' ')"

cv_install 'C:\Calverin'
cv_ini_servidor_manual "$port"
cv_reg_add 'HKLM\Software\MySQL AB\MySQL Server 5.1' Location REG_SZ 'C:\MySQL51\' /reg:32
mkdir -p "$(cv_unix_path 'C:\MySQL51\Bin')"
cp "$CALVERIN_STANDINS_DIR/mysqlcliente.exe" "$(cv_unix_path 'C:\MySQL51\Bin\mysql.exe')"
# The client's default, as the multilingual choice of the installer sets it.
export CALVERIN_CLIENTE_UTF8=1

# The dump: latin1 bytes, CR LF, one INSERT a row; a blob of 2 MB in one.
grande=$(head -c 131072 /dev/zero | tr '\0' '\n' | sed 's/^/Imagen0123456789/' | tr -d '\n')
{
  iconv -f UTF-8 -t LATIN1 <<'SQL'
-- MySQL dump 9.10
--
-- Host: localhost    Database: 
-- ------------------------------------------------------
-- Server version	4.0.16-nt

--
-- Current Database: reglas
--

CREATE DATABASE /*!32312 IF NOT EXISTS*/ reglas;

USE reglas;

--
-- Table structure for table `fichas`
--

CREATE TABLE fichas (
  id int(11) NOT NULL auto_increment,
  alta date NOT NULL default '0000-00-00',
  estado enum('activo','baja') NOT NULL default 'activo',
  nombre varchar(60) default NULL,
  PRIMARY KEY  (id)
) TYPE=MyISAM;

--
-- Dumping data for table `fichas`
--

INSERT INTO fichas VALUES (0,'2004-02-30','','Añoranza');
INSERT INTO fichas VALUES (1,'2004-03-01','activo','Ídolo');

--
-- Table structure for table `imagenes`
--

CREATE TABLE imagenes (
  id int(11) NOT NULL default '0',
  datos mediumblob,
  PRIMARY KEY  (id)
) TYPE=MyISAM;

--
-- Dumping data for table `imagenes`
--

SQL
  printf "INSERT INTO imagenes VALUES (1,'%s');\n" "$grande"
} | sed 's/$/\r/' >"$(cv_unix_path 'C:\Calverin\RespaldoQMV.sql')"
# The verification of that dump counted one table, with a digest of its
# values that the restore cannot match; the values are read back here.
printf 'Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en el respaldo\tFormas de las columnas\tValores de cada columna\r\nreglas\tfichas\t2\t2\t0123456789abcdef0123456789abcdef\tEBBB\t-\r\n' \
  >"$(cv_unix_path 'C:\Calverin\Filas del respaldo.txt')"
marca() { cv_ini_get Programa 'Restauración en curso' | tr -d '\r'; }
sin_clave=$'No se indicó la contraseña de root: el usuario root no podrá conectarse al servidor desde los otros equipos. La restauración de las bases de datos continúa.\r\nPara habilitarlo más tarde, repita el paso "Restaurar bases de datos" (el respaldo no se restaura de nuevo). Deje marcado solo el paso "Restaurar bases de datos" (quite la marca de los demás) y pulse Iniciar.'

cv_start_shown
cv_click_step_box 8
# restaura.bat changed after the program wrote it: refused, no mark.
cv_press_enter
cv_wait_password_dialog cambiado
printf 'rem otra cosa\r\n' >>"$(cv_unix_path 'C:\Calverin\restaura.bat')"
cv_dialog_key Escape
cv_expect_msgbox 'Atención' cancelled-cambiado "$sin_clave"
cv_expect_msgbox 'Atención' cambiado $'El archivo \'C:\\Calverin\\restaura.bat\' no es el que escribió el programa: se cambió después de escribirlo, o está abierto en otro programa. No se ejecutó.\r\nProceso detenido'
cv_expect_eq "a refused restore script leaves no mark of a restore under way" "" "$(marca)"
cv_expect_eq "and restores nothing" "" "$(sql "SHOW DATABASES LIKE 'reglas'")"

# The restore, and its check: No to the differences keeps the mark.
cv_press_enter
cv_wait_password_dialog cancel
cv_dialog_key Escape
cv_expect_msgbox 'Atención' cancelled "$sin_clave"
cv_wait_msgbox 'Errores detectados' diferencias 120 &&
  cv_msgbox_no "the values' differences" "con sus valores" "No: el proceso se detiene"
cv_expect_eq "No to the differences keeps the mark S" S "$(marca)"

# Pressed again: the check runs again, without a restore.
cv_press_enter
cv_wait_password_dialog otra-vez
cv_dialog_key Escape
cv_expect_msgbox 'Atención' cancelled-otra-vez "$sin_clave"
cv_wait_msgbox 'Errores detectados' diferencias-otra-vez 60 &&
  cv_msgbox_yes "the values' differences, checked again" "con sus valores" "Sí: el paso se da por hecho"
cv_expect_msgbox Fin end "Proceso terminado" 60
cv_expect_eq "Sí to the differences marks the restore as checked" N "$(marca)"
cv_close
cv_wait_exit
cp "$(cv_unix_path 'C:\Calverin\restaura.bat')" "$CV_OUT/restaura.bat" 2>/dev/null || true
registro=$(iconv -f CP1252 -t UTF-8 <"$(cv_unix_path 'C:\Calverin\Calverin.log')" | tr -d '\r')
cv_expect_true "the script ran and ended with the client's success" \
  grep -qF 'Terminó con el código de salida 0: "C:\Calverin\restaura.bat"' <<<"$registro"
cv_expect_eq "the restore ran once, its check twice" "1 2" \
  "$(grep -cF 'de salida 0: "C:\Calverin\restaura.bat"' <<<"$registro") $(grep -c 'Comprobación de la restauración: 1 tabla comprobada en el servidor nuevo; 1 diferencia' <<<"$registro")"

# Every value as the dump holds it: the date, ENUM's '' (its index 0), the 0,
# the latin1 bytes of the texts.
cv_expect_eq "fichas: id, date, ENUM and its index, the name's bytes" \
  "0 2004-02-30  0 41F16F72616E7A61|1 2004-03-01 activo 1 CD646F6C6F" \
  "$(sql 'SELECT id, alta, estado, estado + 0, HEX(nombre) FROM reglas.fichas ORDER BY id' | tr '\t' ' ' | paste -sd '|')"
cv_expect_eq "imagenes: the 2 MB row whole" "1 2097152 $(printf '%s' "$grande" | md5sum | cut -d' ' -f1)" \
  "$(sql 'SELECT id, LENGTH(datos), MD5(datos) FROM reglas.imagenes' | tr '\t' ' ')"
cv_expect_eq "the database in latin1, as the old server kept it" "latin1 latin1_swedish_ci" \
  "$(sql "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'reglas'" | tr '\t' ' ')"
cv_expect_eq "and its tables, the text column too" "fichas latin1_swedish_ci|imagenes latin1_swedish_ci|nombre latin1" \
  "$(sql "SELECT TABLE_NAME, TABLE_COLLATION FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'reglas' ORDER BY 1;
          SELECT COLUMN_NAME, CHARACTER_SET_NAME FROM information_schema.COLUMNS
            WHERE TABLE_SCHEMA = 'reglas' AND TABLE_NAME = 'fichas' AND COLUMN_NAME = 'nombre'" | tr '\t' ' ' | paste -sd '|')"
cv_expect_eq "the server's packet bound raised for the restore" 1073741824 "$(sql 'SELECT @@GLOBAL.max_allowed_packet')"
