#!/usr/bin/env bash
# The whole upgrade of a server machine, from its first start to "Proceso
# terminado": a prepared machine (the program's folder without a settings
# file, the three packages and the installation guide, the old products'
# uninstall entries, the old dump program, the old data folder with its
# report and image folders) and a MariaDB server of the scenario's own playing
# the old server. The stand-ins do the installers' work: the old server's
# uninstaller asks for the old server to be stopped and waits for it; the new
# server's package shows its two windows, writes where it lives, puts the new
# client in its Bin folder and asks for a new, empty server on the same
# address and port; the driver's package registers the driver for the ODBC
# installer. This side of the scenario watches for those requests and starts
# and stops the servers.
#
# The run: "&Iniciar", steps 0 to 4, the restart (the program comes back by
# itself from its auto-start value), "&Iniciar" again, root's password at
# step 8, up to the end. Then: every database, table and row of the old
# server is in the new one (counts and the rows' bytes, table by table, as
# figured on the old server before it was stopped), root logs in from "%"
# with the password, both data sources hold their attributes, every report
# and image file was copied byte for byte, and the auto-start value is gone.
#
# The program is given the server's port through its settings file, the only
# way it takes one: the scenario writes the [BaseDatos] section alone before
# the first start; everything else in the file is the program's own doing.
. "$(dirname "$0")/../lib.sh"

# The Windows programs reach the servers through unixODBC with the driver
# named in the old server's folder, and the stand-ins take the port from
# CALVERIN_PUERTO: both go into the environment before Wine starts, so that
# the program started again by the restart has them too.
viejo="$CALVERIN_WINE_DIR/scenarios/$CV_NAME/viejo"
nuevo="$CALVERIN_WINE_DIR/scenarios/$CV_NAME/nuevo"
export ODBCSYSINI=$viejo
cv_begin
cv_at_exit 'para_vigia'
cv_at_exit '"$CV_LIB_DIR/mariadb-stop.sh" "$viejo" >/dev/null 2>&1'
cv_at_exit '"$CV_LIB_DIR/mariadb-stop.sh" "$nuevo" >/dev/null 2>&1'
"$CV_LIB_DIR/mariadb-start.sh" "$viejo" >"$CV_OUT/viejo-start.log" 2>&1 ||
  cv_die "the old server did not start" "$(cat "$CV_OUT/viejo-start.log")"
puerto=$(cat "$viejo/puerto")
export CALVERIN_PUERTO=$puerto
cv_log "old server on 127.0.0.1:$puerto"

# The host's client, latin1 both ways: sql_en FOLDER [args]; statements on stdin.
sql_en() {
  local s=$1; shift
  mariadb --no-defaults --socket="$s/mysqld.sock" -uroot --default-character-set=latin1 -N -B "$@"
}
a_latin1() { iconv -f UTF-8 -t LATIN1; }

# --- the old server's databases -------------------------------------------------
# The old server had no "sys" database of views: MariaDB's own goes.
a_latin1 <<'SQL' | sql_en "$viejo"
DROP DATABASE IF EXISTS sys;
SET SESSION max_recursive_iterations = 100000;
CREATE DATABASE datos1;
USE datos1;
CREATE TABLE clientes (
  id int(11) NOT NULL,
  nombre varchar(60) DEFAULT NULL,
  ciudad varchar(40) DEFAULT NULL,
  saldo decimal(12,2) DEFAULT NULL,
  alta date DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;
INSERT INTO clientes
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)
  SELECT i, CONCAT(ELT(1 + i % 5, 'Muñoz', 'Peña', 'Güemes', 'Ibáñez', 'O''Higgins'), ' nº ', i),
         IF(i % 7 = 0, NULL, ELT(1 + i % 3, 'Córdoba', 'Bogotá', 'San José')),
         (i * 37 % 100000) / 100 - 250, DATE_ADD('2005-01-01', INTERVAL i DAY)
  FROM n;
CREATE TABLE facturas (
  id int(11) NOT NULL AUTO_INCREMENT,
  cliente int(11) NOT NULL DEFAULT '0',
  importe decimal(10,2) NOT NULL DEFAULT '0.00',
  concepto varchar(100) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY cliente (cliente)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
INSERT INTO facturas (cliente, importe, concepto)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
  SELECT 1 + i % 1500, (i * 53 % 90000) / 100,
         IF(i % 13 = 0, NULL, CONCAT('Artículo «', i, '» año ', 2000 + i % 10, IF(i % 4 = 0, ' \\ ', '')))
  FROM n;
CREATE DATABASE datos2;
USE datos2;
CREATE TABLE articulos (
  codigo varchar(10) NOT NULL,
  descripcion text,
  precio double DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;
INSERT INTO articulos
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 800)
  SELECT CONCAT('A', LPAD(i, 5, '0')), CONCAT('Descripción del artículo ', i, ': ñandú, pingüino, acción'),
         i / 3
  FROM n;
CREATE TABLE vacia (
  id int(11) NOT NULL,
  PRIMARY KEY (id)
) ENGINE=MyISAM;
CREATE DATABASE zorbetareportes;
USE zorbetareportes;
CREATE TABLE reportes (
  nombre varchar(60) NOT NULL,
  archivo varchar(120) DEFAULT NULL,
  PRIMARY KEY (nombre)
) ENGINE=MyISAM DEFAULT CHARSET=latin1;
INSERT INTO reportes VALUES ('Ventas del año', 'ventas.rpt'), ('Clientes', 'clientes.rpt');
CREATE DATABASE actualizaciones;
CREATE TABLE actualizaciones.versiones (id int NOT NULL, nota varchar(30), PRIMARY KEY (id)) ENGINE=MyISAM;
INSERT INTO actualizaciones.versiones VALUES (1, 'versión 1'), (2, 'versión 2');
CREATE DATABASE test;
CREATE TABLE test.t (a int) ENGINE=MyISAM;
INSERT INTO test.t VALUES (1), (2), (3);
CREATE DATABASE temporalita1;
CREATE TABLE temporalita1.tmp (a int) ENGINE=MyISAM;
INSERT INTO temporalita1.tmp VALUES (7);
SQL

# Databases that every server has of its own; all others are the data.
propias="'mysql', 'information_schema', 'performance_schema', 'sys'"
# One line a table: database.table, its row count and the MD5 of all its rows'
# bytes (latin1), ordered by every column.
cifras() { # folder
  local s=$1 bt n cols
  sql_en "$s" -e "SELECT CONCAT(TABLE_SCHEMA, '.', TABLE_NAME) FROM information_schema.TABLES
                  WHERE TABLE_SCHEMA NOT IN ($propias) AND TABLE_TYPE = 'BASE TABLE' ORDER BY 1" |
    while read -r bt; do
      n=$(sql_en "$s" -e "SELECT COUNT(*) FROM $bt")
      cols=$(sql_en "$s" -e "SELECT GROUP_CONCAT(ORDINAL_POSITION ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS
                             WHERE CONCAT(TABLE_SCHEMA, '.', TABLE_NAME) = '$bt'")
      printf '%s %s %s\n' "$bt" "$n" "$(sql_en "$s" -e "SELECT * FROM $bt ORDER BY $cols" | md5sum | cut -d' ' -f1)"
    done
}
cifras "$viejo" >"$CV_OUT/cifras-viejo.txt"
cv_log "old server: $(wc -l <"$CV_OUT/cifras-viejo.txt") tables"
cv_expect_eq "the old server holds the data" "datos1.clientes 1500 datos1.facturas 3000 datos2.articulos 800" \
  "$(awk '$1 == "datos1.clientes" || $1 == "datos1.facturas" || $1 == "datos2.articulos" {print $1, $2}' \
    "$CV_OUT/cifras-viejo.txt" | tr '\n' ' ' | sed 's/ $//')"
nombre_1=$(sql_en "$viejo" -e 'SELECT HEX(nombre) FROM datos1.clientes WHERE id = 1')

# --- the machine -----------------------------------------------------------------
cv_install 'C:\Calverin'
cv_write_ini <<INI
[BaseDatos]
Puerto=$puerto
INI
herr=$(cv_unix_path 'C:\standins')
pedidos="$herr/pedidos"
mkdir -p "$pedidos"
for f in paquete.exe desinstala.exe mysqlcliente.exe setupodbc.dll; do cp "$CALVERIN_STANDINS_DIR/$f" "$herr/"; done
mkdir -p "$(cv_unix_path 'C:\mysql\bin')"
cp "$CALVERIN_STANDINS_DIR/mysqldump.exe" "$(cv_unix_path 'C:\mysql\bin\mysqldump.exe')"
printf '<html><body>Instalación de MySQL 5.1</body></html>\r\n' | a_latin1 >"$CV_DIR/Instalacion.htm"

# The packages: each one is the script of the stand-in that opens it.
ubicacion='C:\Program Files\MySQL\MySQL Server 5.1\'
datos_nuevos='C:\Documents and Settings\All Users\Application Data\MySQL\MySQL Server 5.1\'
clave51='Software\MySQL AB\MySQL Server 5.1'
cv_to_ansi >"$CV_DIR/mysql-essential-5.1.48-win32.msi" <<EOF
ventana|MySQL Server 5.1 - Setup Wizard|3000
reg|32|$clave51|Location|$ubicacion
reg|32|$clave51|DataLocation|$datos_nuevos
copia|C:\\standins\\mysqlcliente.exe|${ubicacion}Bin\\mysql.exe
pide|C:\\standins\\pedidos\\arranca-nuevo
ventana-hasta|MySQL Server Instance Configuration Wizard|C:\\standins\\pedidos\\nuevo-listo|40000
EOF
cv_to_ansi >"$CV_DIR/mysql-administrator-1.1.9-win.msi" <<'EOF'
ventana|MySQL Administrator 1.1 - Setup Wizard|3000
EOF
# The driver, for the ODBC installer of the program's own registry view (the
# tests run the 64-bit build); its setup is the tests' setupodbc.dll.
driver='Software\ODBC\ODBCINST.INI\MySQL ODBC 3.51 Driver'
cv_to_ansi >"$CV_DIR/mysql-connector-odbc-3.51.27-win32.msi" <<EOF
reg|64|$driver|Driver|C:\\standins\\setupodbc.dll
reg|64|$driver|Setup|C:\\standins\\setupodbc.dll
reg|64|Software\\ODBC\\ODBCINST.INI\\ODBC Drivers|MySQL ODBC 3.51 Driver|Installed
ventana|MySQL Connector/ODBC 3.51 - Setup Wizard|3000
EOF
# The installation guide opens in a stand-in that notes how it was started.
cp "$CALVERIN_STANDINS_DIR/anotaarranque.exe" "$herr/"
cv_reg_import <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Classes\.htm]
@="CalverinPrueba.Guia"

[HKEY_LOCAL_MACHINE\Software\Classes\CalverinPrueba.Guia\shell\open\command]
@="\"C:\\standins\\anotaarranque.exe\" \"%1\""

[HKEY_LOCAL_MACHINE\Software\Classes\.msi]
@="CalverinPrueba.Paquete"

[HKEY_LOCAL_MACHINE\Software\Classes\CalverinPrueba.Paquete\shell\open\command]
@="\"C:\\standins\\paquete.exe\" \"%1\""
REG

# The old products' uninstallers: the driver's only removes its entry; the
# server's asks for the server to be stopped, waits for it, then removes its
# entry.
odbc_viejo='MySQL Connector/ODBC 3.51'
servidor_viejo='MySQL Servers and Clients 4.0.16'
cv_to_ansi >"$herr/desinstala-servidor.txt" <<EOF
pide|C:\\standins\\pedidos\\para-viejo
espera|C:\\standins\\pedidos\\viejo-parado|30000
borra|32|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$servidor_viejo
EOF
cv_add_uninstall_entry "$odbc_viejo" "C:\\standins\\desinstala.exe \"$odbc_viejo\""
cv_add_uninstall_entry "$servidor_viejo" 'C:\standins\paquete.exe C:\standins\desinstala-servidor.txt'

# The old data folder: each database's reports and images, the shared reports.
dv=$(cv_unix_path 'C:\mysql\data')
mkdir -p "$dv/datos1/reportes" "$dv/datos1/imagenes" "$dv/datos2/reportes" "$dv/datos2/imagenes" "$dv/zorbetareportes"
head -c 70001 /dev/urandom >"$dv/datos1/reportes/ventas.rpt"
head -c 30000 /dev/urandom >"$dv/datos1/reportes/clientes.rpt"
head -c 4096 /dev/urandom >"$dv/datos1/imagenes/logo.jpg"
head -c 1234 /dev/urandom >"$dv/datos1/imagenes/fachada año.jpg"
head -c 5555 /dev/urandom >"$dv/datos2/reportes/stock.rpt"
head -c 777 /dev/urandom >"$dv/datos2/imagenes/producto.bmp"
head -c 9000 /dev/urandom >"$dv/zorbetareportes/reportes.mdb"
head -c 6000 /dev/urandom >"$dv/zorbetareportes/general.rpt"
printf 'no se copia\r\n' >"$dv/zorbetareportes/leame.txt"
head -c 300 /dev/urandom >"$dv/zorbetareportes/copia.bak"
copiados=(datos1/reportes/ventas.rpt datos1/reportes/clientes.rpt datos1/imagenes/logo.jpg "datos1/imagenes/fachada año.jpg"
  datos2/reportes/stock.rpt datos2/imagenes/producto.bmp zorbetareportes/reportes.mdb zorbetareportes/general.rpt)

# --- the requests of the stand-ins ------------------------------------------------
vigia() {
  set +eE
  trap - ERR EXIT
  while :; do
    if [ -f "$pedidos/para-viejo" ] && [ ! -f "$pedidos/viejo-parado" ]; then
      "$CV_LIB_DIR/mariadb-stop.sh" "$viejo" >>"$CV_OUT/vigia.log" 2>&1
      echo "$(date +%T) old server stopped" >>"$CV_OUT/vigia.log"
      : >"$pedidos/viejo-parado"
    fi
    if [ -f "$pedidos/arranca-nuevo" ] && [ ! -f "$pedidos/nuevo-listo" ] && [ ! -f "$pedidos/nuevo-fallo" ]; then
      # A new server is empty: only root@localhost, and root@127.0.0.1 for the
      # program while it runs (see root-remoto.sh).
      if "$CV_LIB_DIR/mariadb-start.sh" "$nuevo" "$puerto" >>"$CV_OUT/vigia.log" 2>&1 &&
        mariadb --no-defaults --socket="$nuevo/mysqld.sock" -uroot -e "
          DELETE FROM mysql.global_priv WHERE NOT ((User = 'root' AND Host IN ('localhost', '127.0.0.1'))
            OR User IN ('mariadb.sys', 'PUBLIC'));
          FLUSH PRIVILEGES;
          CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
          GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;" >>"$CV_OUT/vigia.log" 2>&1; then
        echo "$(date +%T) new server on $puerto" >>"$CV_OUT/vigia.log"
        : >"$pedidos/nuevo-listo"
      else
        : >"$pedidos/nuevo-fallo"
      fi
    fi
    sleep 0.2
  done
}
vigia </dev/null >/dev/null 2>&1 &
VIGIA_PID=$!
para_vigia() {
  [ -n "${VIGIA_PID:-}" ] || return 0
  kill "$VIGIA_PID" 2>/dev/null
  wait "$VIGIA_PID" 2>/dev/null
  VIGIA_PID=""
}

# --- following the run ---------------------------------------------------------------
# The program restarted by the prefix is no child of ours: its process is
# found by its command line and the prefix in its environment.
# The pids of the prefix's processes running the program, but the one given.
otros_programas() { # [pid]
  local p
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" != "${1:-}" ] || continue
    tr '\0' '\n' 2>/dev/null <"$p/cmdline" | grep -qi 'Calverin\\Calverin\.exe' || continue
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/}"
  done
}
# Those that were not there before the restart.
nuevos_programas() { otros_programas | grep -vxF -f <(printf '%s\n' $antes) || true; }
busca_programa() {
  local p
  p=$(nuevos_programas | head -n1)
  [ -n "$p" ] || return 1
  CV_PID=$p
}
visible() { xdotool search --onlyvisible --name "$(cv_regex "$1")" >/dev/null 2>&1; }
ausente() { ! visible "$1"; }

# Follows the run until the program ends ("fin"), the password dialog shows
# ("clave") or the "Fin" box shows ("ultimo"), at most SECONDS: a screenshot
# each time another step is ticked; any other box fails the scenario, is shown
# and closed.  sigue HASTA SECONDS
ticks_vistos=""
instaladores_vistos=""
sigue() {
  local hasta=$1 t=$2 i titulo ticks c x
  local hasta_s=$((SECONDS + t))
  i=0
  while [ "$SECONDS" -lt "$hasta_s" ]; do
    i=$((i + 1))
    # The restart ends the program; the one the boot starts is another.
    if [ "$hasta" = fin ] && cv_alive && [ -n "$(nuevos_programas)" ]; then
      cv_log "another run of the program is up: $(nuevos_programas | tr '\n' ' '); before: $(tr '\n' ' ' <<<"$antes")"
      return 0
    fi
    if ! cv_alive; then
      [ "$hasta" = fin ] && return 0
      cv_fail "the program ended while waiting for: $hasta"
      return 1
    fi
    for titulo in 'Errores detectados' 'Alertas detectadas' 'Atención' 'ERROR'; do
      if visible "$titulo"; then
        cv_wait_msgbox "$titulo" "inesperado-$i" 5 || continue
        cv_screenshot "caja-$i" "$CV_MSGBOX"
        cv_fail "an unexpected box \"$titulo\"" "$(cv_msgbox_text)"
        cv_msgbox_ok
        cv_wait_until 5 ausente "$titulo" || true
      fi
    done
    # The installers' windows, each once, as the wizard waits for them.
    i_vent=0
    for titulo in 'MySQL Server 5.1 - Setup Wizard' 'MySQL Server Instance Configuration Wizard' \
      'MySQL Administrator 1.1 - Setup Wizard' 'MySQL Connector/ODBC 3.51 - Setup Wizard'; do
      i_vent=$((i_vent + 1))
      case $instaladores_vistos in *"<$i_vent>"*) continue ;; esac
      x=$(xdotool search --onlyvisible --name "$(cv_regex "$titulo")" 2>/dev/null | head -n1 || true)
      if [ -n "$x" ]; then
        instaladores_vistos+="<$i_vent>"
        cv_log "installer window: $titulo"
        cv_screenshot "instalador-$i_vent" "$x" || true
      fi
    done
    [ "$hasta" = clave ] && visible 'Contraseña de root' && return 0
    [ "$hasta" = ultimo ] && visible 'Fin' && return 0
    c="$CV_OUT/controls-sigue.txt"
    if cv_wine "$CALVERIN_STANDINS_DIR/leecontroles.exe" --utf8 --espera 1 >"$c" 2>>"$CV_OUT/wine.log"; then
      CV_CONTROLS=$c
      ticks=$(cv_steps | sed 's/ .*//; s/ticked=//')
      # (a reading while the window is being redrawn may show fewer)
      if [ -n "$ticks" ] && [ "$(tr -cd X <<<"$ticks" | wc -c)" -gt "$(tr -cd X <<<"$ticks_vistos" | wc -c)" ]; then
        ticks_vistos=$ticks
        cv_log "steps ticked: $ticks"
        cv_find_window && cv_screenshot "pasos-$(tr -cd X <<<"$ticks" | wc -c)" || true
      fi
    fi
    sleep 0.5
  done
  cv_fail "nothing of \"$hasta\" within $t s"
  return 1
}

# --- the run, up to the restart ----------------------------------------------------------
cv_start_shown
antes=$(otros_programas)
cv_screenshot inicio
cv_expect_eq "recognised as the server" S "$(cv_ini_get Programa 'Es servidor')"
cv_press_enter
sigue fin 120 || cv_die "the run did not reach the restart"
# The Windows process is gone with the restart; Wine's launcher of it, a
# process of ours, may outlive it.
cv_wait_until 20 eval '! cv_alive' || true
if cv_alive; then
  cv_log "the launcher of the first run (pid $CV_PID) is still there after the restart: stopped"
  kill "$CV_PID" 2>/dev/null || true
fi
cv_wait_exit 10
cv_expect_eq "step 5 saved before the restart" 5 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_true "the old server was stopped by its uninstaller" test -f "$pedidos/viejo-parado"
cv_expect_eq "and it no longer answers" parado \
  "$(mariadb-admin --no-defaults --protocol=TCP -h 127.0.0.1 -P "$puerto" -uroot ping >/dev/null 2>&1 && echo responde || echo parado)"
cp "$CV_DIR/Errores del respaldo.txt" "$CV_OUT/" 2>/dev/null || true
cv_expect_no_reg "old driver's entry removed by its uninstaller" "$CV_UNINSTALL32\\$odbc_viejo" UninstallString /reg:64
cv_expect_no_reg "old server's entry removed by its uninstaller" "$CV_UNINSTALL32\\$servidor_viejo" UninstallString /reg:64
cv_expect_reg "auto-start value in place for the restart" "$CV_RUN" Calverin '"C:\Calverin\Calverin.exe"'
cv_expect_true "the dump was made" test -s "$CV_DIR/RespaldoQMV.sql"

# --- after the restart -------------------------------------------------------------------
cv_log "waiting for the prefix's boot to start the program by itself"
if cv_find_window 20 && cv_wait_until 5 busca_programa; then
  cv_log "started again by the boot of the prefix (pid $CV_PID)"
  cv_wait_first_activation
  for v in ODBCSYSINI CALVERIN_PUERTO; do
    tr '\0' '\n' <"/proc/$CV_PID/environ" | grep -q "^$v=" || cv_log "the restarted program lacks $v"
  done
else
  cv_fail "the program did not come back by itself after the restart"
  cv_start_shown
fi
cv_read_controls tras-reinicio
cv_expect_steps "after the restart: steps 0-4 done, step 5 current" ticked=XXXXX..... bold=.....X....
cv_screenshot tras-reinicio
cv_press_enter
sigue clave 120 || cv_die "no password dialog at step 8"
cv_wait_password_dialog paso8 5
clave='Nueva.Clave-2010'
cv_dialog_type "$clave"
cv_dialog_key Tab
cv_dialog_type "$clave"
cv_screenshot clave "$CV_DLG"
cv_dialog_key Return
sigue ultimo 120 || cv_die "the run did not end"
cv_expect_eq "each installer window came up (a screenshot of each)" "<1><2><3><4>" "$instaladores_vistos"
cv_screenshot fin "$(xdotool search --onlyvisible --name '^Fin$' | head -n1)"
cv_wait_end run 10

# --- what the machine holds now -------------------------------------------------------------
cv_expect_no_reg "auto-start value withdrawn at the end" "$CV_RUN" Calverin
cv_expect_eq "the last step saved is 9" 9 "$(cv_ini_get Programa 'Proceso actual')"
[ -S "$nuevo/mysqld.sock" ] || cv_die "the new server is not running"

cifras "$nuevo" >"$CV_OUT/cifras-nuevo.txt"
cv_expect_eq "every table of the old server, its rows and their bytes, in the new one" \
  "$(cat "$CV_OUT/cifras-viejo.txt")" \
  "$(awk 'NR == FNR { k[$1]; next } $1 in k' "$CV_OUT/cifras-viejo.txt" "$CV_OUT/cifras-nuevo.txt")"
cv_expect_eq "latin1 text byte for byte" "$nombre_1" \
  "$(sql_en "$nuevo" -e 'SELECT HEX(nombre) FROM datos1.clientes WHERE id = 1' 2>&1)"
cv_expect_eq "it is the accented text" "$(printf 'Peña nº 1' | a_latin1 | od -An -tx1 | tr -d ' \n' | tr a-f A-F)" "$nombre_1"

# root from another machine: every account that a loopback login could match
# first goes (the program's own root@127.0.0.1 among them).
mariadb --no-defaults --socket="$nuevo/mysqld.sock" -uroot -e "
  DELETE FROM mysql.global_priv WHERE NOT ((User = 'root' AND Host IN ('localhost', '%'))
    OR User IN ('mariadb.sys', 'PUBLIC'));
  FLUSH PRIVILEGES;"
login() { mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$puerto" -uroot ${1:+"-p$1"} -N -B \
  -e 'select current_user()' 2>&1; }
cv_expect_eq "root logs in from % with the password" "root@%" "$(login "$clave")"
cv_expect_true "and is refused without it" grep -q 'Access denied' <<<"$(login '')"

# The data sources, as the driver's setup keeps them.
for par in 'myodbc3-test|datos1' 'Zorbeta Reportes|zorbetareportes'; do
  dsn=${par%%|*}
  base=${par#*|}
  k="HKCU\\Software\\ODBC\\ODBC.INI\\$dsn"
  valores=""
  for v in Server Description Database User Port Password Trusted_Connection; do
    valores+="$v=$(cv_reg_get "$k" "$v" /reg:64 || echo '(none)');"
  done
  cv_expect_eq "data source $dsn" \
    "Server=localhost;Description=MySQL ODBC 3.51 TEST DSN;Database=$base;User=root;Port=3306;Password=;Trusted_Connection=True;" \
    "$valores"
  cv_expect_reg "data source $dsn listed for its driver" 'HKCU\Software\ODBC\ODBC.INI\ODBC Data Sources' "$dsn" \
    'MySQL ODBC 3.51 Driver' /reg:64
done

# The stand-ins: each started once, each command of its script done.
revisa_guion() { # what script
  cv_expect_eq "$1: started once, its $(grep -c . "$2") commands done" "1 $(grep -c . "$2") 0" \
    "$(awk '/^ok /{o++; next} /^FAILED /{f++; next} {s++} END {print s+0, o+0, f+0}' "$2.log" 2>/dev/null)"
}
revisa_guion "the old server's uninstaller" "$herr/desinstala-servidor.txt"
revisa_guion "the new server's package" "$CV_DIR/mysql-essential-5.1.48-win32.msi"
revisa_guion "the administrator's package" "$CV_DIR/mysql-administrator-1.1.9-win.msi"
revisa_guion "the new driver's package" "$CV_DIR/mysql-connector-odbc-3.51.27-win32.msi"
# (Wine hands the stand-in the guide's full path as %1, Windows its name or
# its path: either names the guide of the program's folder.)
guia=$(tr -d '\r' <"$CV_DIR/arranque.txt" 2>/dev/null || true)
cv_expect_true "the installation guide opened: [${guia%%$'\n'*}]" \
  test "${guia%%$'\n'*}" = '"C:\standins\anotaarranque.exe" "Instalacion.htm"' -o \
  "${guia%%$'\n'*}" = '"C:\standins\anotaarranque.exe" "C:\Calverin\Instalacion.htm"'
cv_expect_eq "from the program's folder" 'C:\Calverin' "$(sed -n 2p <<<"$guia")"

# The folders, in the new server's data folder.
dn="$(cv_unix_path "${datos_nuevos%\\}")/data"
for f in "${copiados[@]}"; do
  if [ -f "$dn/$f" ] && cmp -s "$dv/$f" "$dn/$f"; then
    cv_pass "copied byte for byte: $f"
  else
    cv_fail "copied byte for byte: $f" "$(ls -l "$dn/$f" 2>&1)"
  fi
done
cv_expect_true "only the .mdb and .rpt files of the shared reports folder" \
  test ! -e "$dn/zorbetareportes/leame.txt" -a ! -e "$dn/zorbetareportes/copia.bak"
