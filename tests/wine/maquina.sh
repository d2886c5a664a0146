# The prepared machines of the whole-run scenarios and of the run command
# (scripts/run-wizard.sh): sourced after lib.sh.
#
# The server machine: the program's folder without a settings file (only the
# server's port in [BaseDatos], the one way the program takes one), the three
# packages and the installation guide, the old products' uninstall entries,
# the old dump program, the old data folder with its report and image
# folders, and a MariaDB server playing the old server with the application's
# databases. The stand-ins do the installers' work: the old server's
# uninstaller asks for the old server to be stopped and waits for it; the new
# server's package shows its two windows, writes where it lives, puts the new
# client in its Bin folder and asks for a new, empty server on the same
# address and port; the driver's package registers the driver for the ODBC
# installer. The vigia, on this side, watches for those requests and starts
# and stops the servers.
#
# The terminal: the same program's folder and packages, the old driver's
# uninstall entry, and no old server.
#
# Where things live (set after sourcing this file, before the machine is
# made): MQ_CARPETA, the program's folder (default C:\Calverin); MQ_BIN, the
# old client tools (default c:\mysql\bin\, the program's own default, which
# needs no "Ruta BIN"; the old data folder is its "\bin" made "\data");
# MQ_UBICACION, where the new server's package puts the new server.
#
#   . "$(dirname "$0")/../lib.sh"
#   . "$CV_LIB_DIR/maquina.sh"
#   mq_carpetas "$CALVERIN_WINE_DIR/scenarios/$CV_NAME"   # before cv_begin
#   cv_begin
#   mq_maquina_servidor        # or mq_maquina_terminal
#   mq_corre_servidor          # the whole automatic run, across the restart
#   mq_revisa_servidor         # what the machine holds at its end
#
# The functions:
#   machine   mq_carpetas DIR, mq_servidor_viejo, mq_programa [PORT], mq_desinstaladores
#             [servidor], mq_carpeta_datos, mq_vigia, mq_clave_servidor_nuevo,
#             mq_maquina_servidor, mq_maquina_terminal
#   servers   mq_sql FOLDER [args], mq_latin1, mq_hex_latin1 TEXT, mq_cifras FOLDER, mq_responde
#   run       mq_sigue UNTIL SECONDS, mq_hasta_reinicio SECONDS, mq_corre_servidor, mq_sigue_hasta_fin,
#             mq_fotos_pasos
#   checks    mq_revisa_servidor, mq_revisa_final, mq_revisa_datos, mq_revisa_root, mq_revisa_dsn,
#             mq_revisa_guion WHAT SCRIPT, mq_revisa_copias FOLDER, mq_revisa_fotos, mq_revisa_scripts,
#             mq_revisa_bitacora
#
# Screenshots of the steps: $CV_SHOTS/<name>-paso-<i>.png for each step
# 0-9 of a run that mq_sigue follows. Each reading of the window (about two a
# second) takes a picture at once of a step that has none yet when the
# reading shows it current (its caption in bold); a step that came and went
# between two readings is taken at the first reading that shows it ticked.
# Readings are also made at the run's fixed points, so that no step goes
# without its picture however short it is: the window that comes back after
# the restart (step 4, whose tick the restart may beat), the password dialog
# (step 8) and the "Fin" box (step 9, ticked before the box shows).
# mq_revisa_fotos checks that all ten are there.

# --- the machine -------------------------------------------------------------

# The folders of the two servers, under DIR; the Windows programs reach the
# servers through unixODBC with the driver named in the old server's folder.
# Before cv_begin (or cv_make_prefix): the prefix's processes, the program
# started again by the restart among them, get the variable from the start.
mq_carpetas() { # DIR
  MQ_VIEJO=$1/viejo
  MQ_NUEVO=$1/nuevo
  export ODBCSYSINI=$MQ_VIEJO
}

# The host's client, latin1 both ways: mq_sql FOLDER [args]; statements on stdin.
mq_sql() {
  local s=$1; shift
  mariadb --no-defaults --socket="$s/mysqld.sock" -uroot --default-character-set=latin1 -N -B "$@"
}
mq_latin1() { iconv -f UTF-8 -t LATIN1; }
# A text's latin1 bytes in hexadecimal, as the server's HEX() gives them.
mq_hex_latin1() { printf '%s' "$1" | mq_latin1 | od -An -tx1 | tr -d ' \n' | tr a-f A-F; }

# Whether a server answers on 127.0.0.1 at the machine's port.
mq_responde() {
  mariadb-admin --no-defaults --protocol=TCP -h 127.0.0.1 -P "$MQ_PUERTO" -uroot ping >/dev/null 2>&1
}

# Databases that every server has of its own; all others are the data.
MQ_PROPIAS="'mysql', 'information_schema', 'performance_schema', 'sys'"
# One line a table: database.table, its row count and the MD5 of all its rows'
# bytes (latin1), ordered by every column.
mq_cifras() { # folder
  local s=$1 bt n cols
  mq_sql "$s" -e "SELECT CONCAT(TABLE_SCHEMA, '.', TABLE_NAME) FROM information_schema.TABLES
                  WHERE TABLE_SCHEMA NOT IN ($MQ_PROPIAS) AND TABLE_TYPE = 'BASE TABLE' ORDER BY 1" |
    while read -r bt; do
      n=$(mq_sql "$s" -e "SELECT COUNT(*) FROM $bt")
      cols=$(mq_sql "$s" -e "SELECT GROUP_CONCAT(ORDINAL_POSITION ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS
                             WHERE CONCAT(TABLE_SCHEMA, '.', TABLE_NAME) = '$bt'")
      printf '%s %s %s\n' "$bt" "$n" "$(mq_sql "$s" -e "SELECT * FROM $bt ORDER BY $cols" | md5sum | cut -d' ' -f1)"
    done
}

# The old server with the application's databases, on a free port of
# 127.0.0.1 (MQ_PUERTO, also CALVERIN_PUERTO for the stand-ins), with the
# server's own options of MQ_VIEJO_OPCIONES (its sql_mode, say); its figures
# go to $CV_OUT/cifras-viejo.txt. The vigia and both servers are stopped at
# the scenario's end.
mq_servidor_viejo() {
  cv_at_exit 'mq_para_vigia'
  cv_at_exit '"$CV_LIB_DIR/mariadb-stop.sh" "$MQ_VIEJO" >/dev/null 2>&1'
  cv_at_exit '"$CV_LIB_DIR/mariadb-stop.sh" "$MQ_NUEVO" >/dev/null 2>&1'
  CALVERIN_MARIADB_OPCIONES="${MQ_VIEJO_OPCIONES:-}" \
    "$CV_LIB_DIR/mariadb-start.sh" "$MQ_VIEJO" >"$CV_OUT/viejo-start.log" 2>&1 ||
    cv_die "the old server did not start" "$(cat "$CV_OUT/viejo-start.log")"
  MQ_PUERTO=$(cat "$MQ_VIEJO/puerto")
  export CALVERIN_PUERTO=$MQ_PUERTO
  cv_log "old server on 127.0.0.1:$MQ_PUERTO"

  # The old server had no "sys" database of views: MariaDB's own goes.
  mq_latin1 <<'SQL' | mq_sql "$MQ_VIEJO"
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

  mq_cifras "$MQ_VIEJO" >"$CV_OUT/cifras-viejo.txt"
  cv_log "old server: $(wc -l <"$CV_OUT/cifras-viejo.txt") tables"
  cv_expect_eq "the old server holds the data" "datos1.clientes 1500 datos1.facturas 3000 datos2.articulos 800" \
    "$(awk '$1 == "datos1.clientes" || $1 == "datos1.facturas" || $1 == "datos2.articulos" {print $1, $2}' \
      "$CV_OUT/cifras-viejo.txt" | tr '\n' ' ' | sed 's/ $//')"
  MQ_NOMBRE_1=$(mq_sql "$MQ_VIEJO" -e 'SELECT HEX(nombre) FROM datos1.clientes WHERE id = 1')
}

# Where the program, the old client tools and the new server live.
MQ_CARPETA='C:\Calverin'
MQ_BIN_POR_OMISION='c:\mysql\bin\'
MQ_BIN=$MQ_BIN_POR_OMISION
MQ_CLAVE51='Software\MySQL AB\MySQL Server 5.1'
MQ_UBICACION='C:\Program Files\MySQL\MySQL Server 5.1\'
MQ_DATOS_NUEVOS='C:\Documents and Settings\All Users\Application Data\MySQL\MySQL Server 5.1\'
# The driver, for the ODBC installer of the program's own registry view (the
# tests run the 64-bit build); its setup is the tests' setupodbc.dll.
MQ_DRIVER='Software\ODBC\ODBCINST.INI\MySQL ODBC 3.51 Driver'
MQ_ODBC_VIEJO='MySQL Connector/ODBC 3.51'
MQ_SERVIDOR_VIEJO='MySQL Servers and Clients 4.0.16'
MQ_PAQUETES=(mysql-essential-5.1.48-win32.msi mysql-administrator-1.1.9-win.msi mysql-connector-odbc-3.51.27-win32.msi)

# The program in MQ_CARPETA with what its folder holds on every machine:
# the three packages (each the script of the stand-in that opens it) and the
# installation guide; the .msi and .htm files opened by the stand-ins; the
# stand-ins in C:\standins. With PORT, a settings file that gives only the
# server's port, and "Ruta BIN" when the old client tools are not where the
# program looks by default.
mq_programa() { # [PORT]
  cv_install "$MQ_CARPETA"
  if [ -n "${1:-}" ]; then
    {
      if [ "$MQ_BIN" != "$MQ_BIN_POR_OMISION" ]; then printf '[MySQL]\nRuta BIN=%s\n' "$MQ_BIN"; fi
      printf '[BaseDatos]\nPuerto=%s\n' "$1"
    } | cv_write_ini
  fi
  MQ_HERR=$(cv_unix_path 'C:\standins')
  MQ_PEDIDOS="$MQ_HERR/pedidos"
  mkdir -p "$MQ_PEDIDOS"
  local f
  for f in paquete.exe desinstala.exe mysqlcliente.exe setupodbc.dll anotaarranque.exe; do
    cp "$CALVERIN_STANDINS_DIR/$f" "$MQ_HERR/"
  done
  printf '<html><body>Instalación de MySQL 5.1</body></html>\r\n' | mq_latin1 >"$CV_DIR/Instalacion.htm"

  cv_to_ansi >"$CV_DIR/mysql-essential-5.1.48-win32.msi" <<EOF
ventana|MySQL Server 5.1 - Setup Wizard|3000
reg|32|$MQ_CLAVE51|Location|$MQ_UBICACION
reg|32|$MQ_CLAVE51|DataLocation|$MQ_DATOS_NUEVOS
copia|C:\\standins\\mysqlcliente.exe|${MQ_UBICACION}Bin\\mysql.exe
pide|C:\\standins\\pedidos\\arranca-nuevo
ventana-hasta|MySQL Server Instance Configuration Wizard|C:\\standins\\pedidos\\nuevo-listo|40000
EOF
  cv_to_ansi >"$CV_DIR/mysql-administrator-1.1.9-win.msi" <<'EOF'
ventana|MySQL Administrator 1.1 - Setup Wizard|3000
EOF
  cv_to_ansi >"$CV_DIR/mysql-connector-odbc-3.51.27-win32.msi" <<EOF
reg|64|$MQ_DRIVER|Driver|C:\\standins\\setupodbc.dll
reg|64|$MQ_DRIVER|Setup|C:\\standins\\setupodbc.dll
reg|64|Software\\ODBC\\ODBCINST.INI\\ODBC Drivers|MySQL ODBC 3.51 Driver|Installed
ventana|MySQL Connector/ODBC 3.51 - Setup Wizard|3000
EOF
  # The installation guide opens in a stand-in that notes how it was started.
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
}

# The old products' uninstall entries: the driver's on every machine, the
# server's (with the old dump program) with "servidor". The driver's
# uninstaller only removes its entry (and notes its run in C:\standins.log);
# the server's asks for the server to be stopped, waits for it, then removes
# its entry.
mq_desinstaladores() { # [servidor]
  MQ_STANDINS_LOG=$(cv_unix_path 'C:\standins.log')
  rm -f "$MQ_STANDINS_LOG"
  cv_add_uninstall_entry "$MQ_ODBC_VIEJO" "C:\\standins\\desinstala.exe \"$MQ_ODBC_VIEJO\""
  [ "${1:-}" = servidor ] || return 0
  mkdir -p "$(cv_unix_path "${MQ_BIN%\\}")"
  cp "$CALVERIN_STANDINS_DIR/mysqldump.exe" "$(cv_unix_path "${MQ_BIN}mysqldump.exe")"
  cv_to_ansi >"$MQ_HERR/desinstala-servidor.txt" <<EOF
pide|C:\\standins\\pedidos\\para-viejo
espera|C:\\standins\\pedidos\\viejo-parado|30000
borra|32|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$MQ_SERVIDOR_VIEJO
EOF
  cv_add_uninstall_entry "$MQ_SERVIDOR_VIEJO" 'C:\standins\paquete.exe C:\standins\desinstala-servidor.txt'
}

# The old data folder: each database's reports and images, the shared
# reports. MQ_COPIADOS: the files that the last step copies.
mq_carpeta_datos() {
  local datos=${MQ_BIN//\\bin/\\data}
  MQ_DV=$(cv_unix_path "${datos%\\}")
  local dv=$MQ_DV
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
  MQ_COPIADOS=(datos1/reportes/ventas.rpt datos1/reportes/clientes.rpt datos1/imagenes/logo.jpg
    "datos1/imagenes/fachada año.jpg" datos2/reportes/stock.rpt datos2/imagenes/producto.bmp
    zorbetareportes/reportes.mdb zorbetareportes/general.rpt)
}

# The new server's key as its installer leaves it, for a machine where the
# package is not run (a manual pass of the last step).
mq_clave_servidor_nuevo() {
  cv_reg_add "HKLM\\$MQ_CLAVE51" Location REG_SZ "$MQ_UBICACION" /reg:32
  cv_reg_add "HKLM\\$MQ_CLAVE51" DataLocation REG_SZ "$MQ_DATOS_NUEVOS" /reg:32
}

# The requests of the stand-ins, answered from this side: the old server
# stopped, a new and empty one started on the same port (with the options of
# MQ_NUEVO_OPCIONES, set before the vigia starts).
mq_vigia() {
  (
    set +eE
    trap - ERR EXIT
    while :; do
      if [ -f "$MQ_PEDIDOS/para-viejo" ] && [ ! -f "$MQ_PEDIDOS/viejo-parado" ]; then
        "$CV_LIB_DIR/mariadb-stop.sh" "$MQ_VIEJO" >>"$CV_OUT/vigia.log" 2>&1
        echo "$(date +%T) old server stopped" >>"$CV_OUT/vigia.log"
        : >"$MQ_PEDIDOS/viejo-parado"
      fi
      if [ -f "$MQ_PEDIDOS/arranca-nuevo" ] && [ ! -f "$MQ_PEDIDOS/nuevo-listo" ] && [ ! -f "$MQ_PEDIDOS/nuevo-fallo" ]; then
        # A new server is empty: only root@localhost, and root@127.0.0.1 for the
        # program while it runs (see root-remoto.sh). MQ_NUEVO_OPCIONES: the
        # server's own options (its messages' language, say).
        if CALVERIN_MARIADB_OPCIONES="${MQ_NUEVO_OPCIONES:-}" \
          "$CV_LIB_DIR/mariadb-start.sh" "$MQ_NUEVO" "$MQ_PUERTO" >>"$CV_OUT/vigia.log" 2>&1 &&
          mariadb --no-defaults --socket="$MQ_NUEVO/mysqld.sock" -uroot -e "
            DELETE FROM mysql.global_priv WHERE NOT ((User = 'root' AND Host IN ('localhost', '127.0.0.1'))
              OR User IN ('mariadb.sys', 'PUBLIC'));
            FLUSH PRIVILEGES;
            CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
            GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;" >>"$CV_OUT/vigia.log" 2>&1; then
          echo "$(date +%T) new server on $MQ_PUERTO" >>"$CV_OUT/vigia.log"
          : >"$MQ_PEDIDOS/nuevo-listo"
        else
          : >"$MQ_PEDIDOS/nuevo-fallo"
        fi
      fi
      sleep 0.2
    done
  ) </dev/null >/dev/null 2>&1 &
  MQ_VIGIA_PID=$!
}
mq_para_vigia() {
  [ -n "${MQ_VIGIA_PID:-}" ] || return 0
  kill "$MQ_VIGIA_PID" 2>/dev/null
  wait "$MQ_VIGIA_PID" 2>/dev/null
  MQ_VIGIA_PID=""
}

# The whole server machine, its old server running, the vigia watching.
mq_maquina_servidor() {
  mq_servidor_viejo
  mq_programa "$MQ_PUERTO"
  mq_desinstaladores servidor
  mq_carpeta_datos
  mq_vigia
}

# A terminal: the program's folder with its packages, the old driver's entry.
mq_maquina_terminal() {
  mq_programa
  mq_desinstaladores
}

# --- following a run ---------------------------------------------------------

# The pids of this prefix's processes (WINEPREFIX in their environment) whose
# command line holds TEXT, a fixed text without regard to case; with SEP "\n"
# TEXT must be within one of its arguments, with " " the arguments are read
# joined by blanks. One process reads every /proc entry: a loop of the shell
# over them (two programs an entry) takes seconds of the processor on a busy
# machine, and the runs are followed by such readings twice a second.
#   mq_procesos SEP TEXT [PID]     (PID: a process left out)
mq_procesos() {
  perl -e '
    my ($sep, $texto, $prefijo, $salvo) = @ARGV;
    sub minus { my $s = shift; utf8::decode($s); return lc $s; }
    my $t = minus($texto);
    opendir(my $d, "/proc") or die "cannot read /proc: $!\n";
    for my $p (sort grep { /^[0-9]+$/ } readdir $d) {
      next if $p eq $salvo || $p == $$;
      local $/;
      open(my $f, "<", "/proc/$p/cmdline") or next;
      my $c = <$f>;
      close $f;
      next unless defined $c;
      $c =~ s/\0/$sep/g;
      my @partes = $sep eq "\n" ? split(/\n/, $c) : ($c);
      next unless grep { index(minus($_), $t) >= 0 } @partes;
      open(my $e, "<", "/proc/$p/environ") or next;
      my $v = <$e>;
      close $e;
      next unless defined $v;
      next unless grep { $_ eq "WINEPREFIX=$prefijo" } split(/[\0\n]/, $v);
      print "$p\n";
    }' "$1" "$2" "$WINEPREFIX" "${3:-}"
}

# The program restarted by the prefix is no child of ours: its process is
# found by its command line and the prefix in its environment.
# The pids of the prefix's processes running the program, but the one given.
mq_otros_programas() { mq_procesos $'\n' "$CV_EXE_WIN" "${1:-}"; }
# Those that were not there before the restart (MQ_ANTES).
mq_nuevos_programas() { mq_otros_programas | grep -vxF -f <(printf '%s\n' ${MQ_ANTES:-}) || true; }
mq_busca_programa() {
  local p
  p=$(mq_nuevos_programas | head -n1)
  [ -n "$p" ] || return 1
  CV_PID=$p
}
mq_visible() { xdotool search --onlyvisible --name "$(cv_regex "$1")" >/dev/null 2>&1; }
mq_ausente() { ! mq_visible "$1"; }

# A screenshot of the screen where the window is, with whatever stands over it
# (the password dialog, a box): $CV_SHOTS/<name>-<what>.png. (A shot of the
# window alone leaves black what covers it.)  mq_foto WHAT
mq_foto() {
  local X="" Y="" WIDTH="" HEIGHT="" SCREEN="" WINDOW="" f="$CV_SHOTS/$CV_NAME-$1.png"
  # (a window that has just gone, at the restart, gives no geometry)
  eval "$(xdotool getwindowgeometry --shell "$CV_WIN" 2>/dev/null)" || return 1
  [ -n "$WIDTH" ] && [ -n "$HEIGHT" ] || return 1
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$f" || return 1
  cv_log "screenshot $f"
}

# The step screenshots from the window's controls as read last (see the top).
MQ_FOTOS=""
mq_fotos_pasos() {
  local pasos ticks bold i
  pasos=$(cv_steps)
  ticks=$(sed -n 's/^ticked=\([^ ]*\).*/\1/p' <<<"$pasos")
  bold=$(sed -n 's/.* bold=\([^ ]*\).*/\1/p' <<<"$pasos")
  [ ${#ticks} = 10 ] && [ ${#bold} = 10 ] || return 0
  for i in 0 1 2 3 4 5 6 7 8 9; do
    case $MQ_FOTOS in *"<$i>"*) continue ;; esac
    if [ "${bold:i:1}" = X ] || [ "${ticks:i:1}" = X ]; then
      [ -n "$CV_WIN" ] || cv_find_window || return 0
      if mq_foto "paso-$i" 2>>"$CV_OUT/wine.log"; then
        MQ_FOTOS+="<$i>"
      fi
    fi
  done
}

# Reads the window's controls (no failure when it is not there) and takes the
# screenshots of the steps it shows.
mq_lee_ventana() {
  local c="$CV_OUT/controls-sigue.txt"
  if cv_wine "$CALVERIN_STANDINS_DIR/leecontroles.exe" --utf8 --espera 1 >"$c" 2>>"$CV_OUT/wine.log"; then
    CV_CONTROLS=$c
    mq_fotos_pasos
    return 0
  fi
  return 1
}

# The installers' windows, each once, as the wizard waits for them: a
# screenshot of each the first time it is seen.
mq_instaladores() {
  local titulo x i_vent=0
  for titulo in 'MySQL Server 5.1 - Setup Wizard' 'MySQL Server Instance Configuration Wizard' \
    'MySQL Administrator 1.1 - Setup Wizard' 'MySQL Connector/ODBC 3.51 - Setup Wizard'; do
    i_vent=$((i_vent + 1))
    case $MQ_INSTALADORES in *"<$i_vent>"*) continue ;; esac
    x=$(xdotool search --onlyvisible --name "$(cv_regex "$titulo")" 2>/dev/null | head -n1 || true)
    if [ -n "$x" ]; then
      MQ_INSTALADORES+="<$i_vent>"
      cv_log "installer window: $titulo"
      cv_screenshot "instalador-$i_vent" "$x" || true
    fi
  done
}

# Follows the run until the program ends or another run of it is up after a
# restart ("fin"), the password dialog shows ("clave") or the "Fin" box shows
# ("ultimo"), at most SECONDS: the step screenshots, a screenshot of each
# installer window; any other box fails the scenario, is shown and closed.
#   mq_sigue UNTIL SECONDS
MQ_TICKS=""
MQ_INSTALADORES=""
mq_sigue() {
  local hasta=$1 t=$2 i titulo ticks
  local hasta_s=$((SECONDS + t))
  i=0
  while [ "$SECONDS" -lt "$hasta_s" ]; do
    i=$((i + 1))
    # The installers' windows show for 3 s: looked for on both sides of the
    # reading of the window, the longest part of a round on a busy machine.
    mq_instaladores
    # The window first: a short step is seen the sooner.
    if mq_lee_ventana; then
      ticks=$(cv_steps | sed 's/ .*//; s/ticked=//')
      # (a reading while the window is being redrawn may show fewer)
      if [ -n "$ticks" ] && [ "$(tr -cd X <<<"$ticks" | wc -c)" -gt "$(tr -cd X <<<"$MQ_TICKS" | wc -c)" ]; then
        MQ_TICKS=$ticks
        cv_log "steps ticked: $ticks"
      fi
    fi
    # The restart ends the program; the one the boot starts is another.
    if [ "$hasta" = fin ] && cv_alive && [ -n "$(mq_nuevos_programas)" ]; then
      cv_log "another run of the program is up: $(mq_nuevos_programas | tr '\n' ' '); before: $(tr '\n' ' ' <<<"${MQ_ANTES:-}")"
      return 0
    fi
    if ! cv_alive; then
      [ "$hasta" = fin ] && return 0
      cv_fail "the program ended while waiting for: $hasta"
      return 1
    fi
    for titulo in 'Errores detectados' 'Alertas detectadas' 'Atención' 'ERROR' 'Valores que cambiarán'; do
      if mq_visible "$titulo"; then
        cv_wait_msgbox "$titulo" "inesperado-$i" 5 || continue
        cv_screenshot "caja-$i" "$CV_MSGBOX"
        cv_fail "an unexpected box \"$titulo\"" "$(cv_msgbox_text)"
        cv_msgbox_close
        cv_wait_until 5 mq_ausente "$titulo" || true
      fi
    done
    mq_instaladores
    if [ "$hasta" = clave ] && mq_visible 'Contraseña de root'; then
      mq_lee_ventana || true
      return 0
    fi
    if [ "$hasta" = ultimo ] && mq_visible 'Fin'; then
      mq_lee_ventana || true
      return 0
    fi
    sleep 0.3
  done
  cv_fail "nothing of \"$hasta\" within $t s"
  return 1
}

# --- the whole run of a server -----------------------------------------------

# After a press that runs up to step 4: follows the run to the restart, at
# most SECONDS, and sees the first run gone. The Windows process is gone with
# the restart; Wine's launcher of it, a process of ours, may outlive it.
mq_hasta_reinicio() { # SECONDS
  mq_sigue fin "$1" || cv_die "the run did not reach the restart"
  cv_wait_until 20 eval '! cv_alive' || true
  if cv_alive; then
    cv_log "the launcher of the first run (pid $CV_PID) is still there after the restart: stopped"
    kill "$CV_PID" 2>/dev/null || true
  fi
  cv_wait_exit 10
  CV_WIN=""
}

# From the first start to the program's end: "&Iniciar", steps 0 to 4, the
# restart (the program comes back by itself from its auto-start value),
# "&Iniciar" again, root's password (MQ_CLAVE) at step 8, up to the end.
MQ_CLAVE='Nueva.Clave-2010'
mq_corre_servidor() {
  cv_start_shown
  MQ_ANTES=$(mq_otros_programas)
  cv_screenshot inicio
  cv_expect_eq "recognised as the server" S "$(cv_ini_get Programa 'Es servidor')"
  cv_press_enter
  mq_sigue_hasta_fin
}

# The same run from a press that goes on up to step 4 (the first press, or
# one answered at step 1): the restart, the program back by itself,
# "&Iniciar" again, root's password at step 8, up to the end. MQ_ANTES: the
# program's processes before the restart.
mq_sigue_hasta_fin() {
  mq_hasta_reinicio 120
  cv_expect_eq "step 5 saved before the restart" 5 "$(cv_ini_get Programa 'Proceso actual')"
  cv_expect_true "the old server was stopped by its uninstaller" test -f "$MQ_PEDIDOS/viejo-parado"
  cv_expect_eq "and it no longer answers" parado "$(mq_responde && echo responde || echo parado)"
  cp "$CV_DIR/Errores del respaldo.txt" "$CV_OUT/" 2>/dev/null || true
  cv_expect_no_reg "old driver's entry removed by its uninstaller" "$CV_UNINSTALL32\\$MQ_ODBC_VIEJO" UninstallString /reg:64
  cv_expect_no_reg "old server's entry removed by its uninstaller" "$CV_UNINSTALL32\\$MQ_SERVIDOR_VIEJO" UninstallString /reg:64
  cv_expect_reg "auto-start value in place for the restart" "$CV_RUN" Calverin "\"$CV_EXE_WIN\""
  cv_expect_true "the dump was made" test -s "$CV_DIR/RespaldoQMV.sql"

  cv_log "waiting for the prefix's boot to start the program by itself"
  local v
  if cv_find_window 20 && cv_wait_until 5 mq_busca_programa; then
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
  mq_fotos_pasos
  cv_screenshot tras-reinicio
  cv_press_enter
  mq_sigue clave 120 || cv_die "no password dialog at step 8"
  cv_wait_password_dialog paso8 5
  cv_dialog_type "$MQ_CLAVE"
  cv_dialog_key Tab
  cv_dialog_type "$MQ_CLAVE"
  cv_screenshot clave "$CV_DLG"
  cv_dialog_key Return
  mq_sigue ultimo 120 || cv_die "the run did not end"
  cv_expect_eq "each installer window came up (a screenshot of each)" "<1><2><3><4>" "$MQ_INSTALADORES"
  cv_screenshot fin "$(xdotool search --onlyvisible --name '^Fin$' | head -n1)"
  mq_revisa_fotos
  cv_wait_end run 10
}

# --- checks --------------------------------------------------------------------

# A screenshot of each step 0-9.
mq_revisa_fotos() {
  local i falta=""
  for i in 0 1 2 3 4 5 6 7 8 9; do
    [ -s "$CV_SHOTS/$CV_NAME-paso-$i.png" ] || falta+=" $i"
  done
  cv_expect_eq "a screenshot of each step 0-9 ($CV_SHOTS/$CV_NAME-paso-*.png)" "" "${falta# }"
}

# Every table of the old server in the new one: its rows and their bytes.
mq_revisa_datos() {
  mq_cifras "$MQ_NUEVO" >"$CV_OUT/cifras-nuevo.txt"
  cv_expect_eq "every table of the old server, its rows and their bytes, in the new one" \
    "$(cat "$CV_OUT/cifras-viejo.txt")" \
    "$(awk 'NR == FNR { k[$1]; next } $1 in k' "$CV_OUT/cifras-viejo.txt" "$CV_OUT/cifras-nuevo.txt")"
  cv_expect_eq "latin1 text byte for byte" "$MQ_NOMBRE_1" \
    "$(mq_sql "$MQ_NUEVO" -e 'SELECT HEX(nombre) FROM datos1.clientes WHERE id = 1' 2>&1)"
  cv_expect_eq "it is the accented text" "$(mq_hex_latin1 'Peña nº 1')" "$MQ_NOMBRE_1"
}

# root from another machine: every account that a loopback login could match
# first goes (the program's own root@127.0.0.1 among them).
mq_login() { mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$MQ_PUERTO" -uroot ${1:+"-p$1"} -N -B \
  -e 'select current_user()' 2>&1; }
mq_revisa_root() {
  mariadb --no-defaults --socket="$MQ_NUEVO/mysqld.sock" -uroot -e "
    DELETE FROM mysql.global_priv WHERE NOT ((User = 'root' AND Host IN ('localhost', '%'))
      OR User IN ('mariadb.sys', 'PUBLIC'));
    FLUSH PRIVILEGES;"
  cv_expect_eq "root logs in from % with the password" "root@%" "$(mq_login "$MQ_CLAVE")"
  cv_expect_true "and is refused without it" grep -q 'Access denied' <<<"$(mq_login '')"
}

# The data sources, as the driver's setup keeps them.
mq_revisa_dsn() {
  local par dsn base k v valores f="$CV_OUT/export-dsn.reg"
  for par in 'myodbc3-test|datos1' 'Zorbeta Reportes|zorbetareportes'; do
    dsn=${par%%|*}
    base=${par#*|}
    k="HKCU\\Software\\ODBC\\ODBC.INI\\$dsn"
    valores=""
    # (the key read once: a missing key leaves no file, every value "(none)")
    cv_reg_export "$k" "$f" /reg:64 || rm -f "$f"
    for v in Server Description Database User Port Password Trusted_Connection; do
      valores+="$v=$(cv_reg_value "$f" "$v" || echo '(none)');"
    done
    rm -f "$f"
    cv_expect_eq "data source $dsn" \
      "Server=localhost;Description=MySQL ODBC 3.51 TEST DSN;Database=$base;User=root;Port=3306;Password=;Trusted_Connection=True;" \
      "$valores"
    cv_expect_reg "data source $dsn listed for its driver" 'HKCU\Software\ODBC\ODBC.INI\ODBC Data Sources' "$dsn" \
      'MySQL ODBC 3.51 Driver' /reg:64
  done
}

# A stand-in's script: started once, each command of it done.
mq_revisa_guion() { # what script
  cv_expect_eq "$1: started once, its $(grep -c . "$2") commands done" "1 $(grep -c . "$2") 0" \
    "$(awk '/^ok /{o++; next} /^FAILED /{f++; next} {s++} END {print s+0, o+0, f+0}' "$2.log" 2>/dev/null)"
}

# The report and image files, in the new server's data folder (of DataLocation).
mq_revisa_copias() {
  local dn f
  dn="$(cv_unix_path "${MQ_DATOS_NUEVOS%\\}")/data"
  for f in "${MQ_COPIADOS[@]}"; do
    if [ -f "$dn/$f" ] && cmp -s "$MQ_DV/$f" "$dn/$f"; then
      cv_pass "copied byte for byte: $f"
    else
      cv_fail "copied byte for byte: $f" "$(ls -l "$dn/$f" 2>&1)"
    fi
  done
  cv_expect_true "only the .mdb and .rpt files of the shared reports folder" \
    test ! -e "$dn/zorbetareportes/leame.txt" -a ! -e "$dn/zorbetareportes/copia.bak"
}

# What the server machine holds at the end of any run that ended whole: the
# run done, every row, root, the data sources and the copies.
mq_revisa_final() {
  cv_expect_no_reg "auto-start value withdrawn at the end" "$CV_RUN" Calverin
  cv_expect_eq "the last step saved is 9" 9 "$(cv_ini_get Programa 'Proceso actual')"
  [ -S "$MQ_NUEVO/mysqld.sock" ] || cv_die "the new server is not running"
  mq_revisa_datos
  mq_revisa_valores
  mq_revisa_root
  mq_revisa_dsn
  mq_revisa_copias
}

# The values proven: the counts file holds, for every table counted, the
# dump's digest of its values and each column's form; for the tables of the
# application's databases (verified, not excluded) each column's digest as
# read on the old server too. The check after the restore found them equal on
# the new server (the run ended whole).
mq_revisa_valores() {
  local f="$CV_DIR/Filas del respaldo.txt" malas
  if [ ! -s "$f" ]; then
    cv_fail "the counts file $f is there"
    return
  fi
  # First the server counted on: its version and its data folder, as the
  # server gave it (MariaDB's ends with a slash).
  cv_expect_true "the counts file names the server it was counted on" \
    grep -qE $'^Servidor verificado\t[^\t]+\t.+/\r?$' <(head -n1 "$f")
  malas=$(tr -d '\r' <"$f" | sed '1{/^Servidor verificado\t/d}' | awk -F'\t' 'NR > 1 && (NF != 7 || $5 !~ /^[0-9a-f]{32}$/ || $6 !~ /^[BEDFOTM]+$/ ||
      ($1 !~ /^(actualizaciones|test|temporalita.*)$/ && $4 > 0 && $7 == "-")) { print $1 "." $2 }')
  cv_expect_eq "every table's values proven in the counts file (digest, forms, columns' digests)" "" "$malas"
  cv_expect_eq "the counts file's titles" \
    "Base de datos|Tabla|Filas en el respaldo|Filas en el servidor|Valores en el respaldo|Formas de las columnas|Valores de cada columna" \
    "$(sed -n 2p "$f" | tr -d '\r' | tr '\t' '|')"
}

# The run's log, Calverin.log in the program's folder, after the whole run of
# a server in one go (two starts of the program, across the restart): ANSI
# (CP1252), every line with its date and time and ending CR LF; each start
# with the version of the program's version resource and the role; every step
# 0-9's start and end; each command line run with its exit code (the dump,
# the uninstallers, the restore); each installer window seen; the
# verification's and the restore check's summaries; the password dialog and
# the last box with their answers; and never root's password.
mq_revisa_bitacora() {
  local f="$CV_DIR/Calverin.log" t version i linea
  if [ ! -s "$f" ]; then
    cv_fail "the run's log $f is there"
    return 0
  fi
  cp "$f" "$CV_OUT/Calverin.log"
  t=$(iconv -f CP1252 -t UTF-8 <"$f" | tr -d '\r')
  cv_expect_eq "the log: every line ends in CR LF" "$(wc -l <"$f")" "$(grep -c $'\r$' "$f")"
  cv_expect_eq "the log: every line starts with its date and time" "" \
    "$(grep -vE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  ' <<<"$t" | head -n3 || true)"
  cv_expect_true "the log is ANSI (CP1252): the accented letters are single bytes" \
    env LC_ALL=C grep -q $'Ejecuci\xf3n: AUTOM\xc1TICA' "$f"
  # The version as the executable's resource says it.
  version=$(strings -el "$CALVERIN_EXE" | grep -A1 -x FileVersion | sed -n 2p)
  cv_expect_eq "the log: two starts of version $version as an automatic server, before and after the restart" 2 \
    "$(grep -cF "=== Calverin $version: inicio en $MQ_CARPETA. Equipo: SERVIDOR. Ejecución: AUTOMÁTICA." <<<"$t")"
  local faltan=""
  for i in 0 1 2 3 4 5 6 7 8 9; do
    grep -qE "^[-0-9: ]+  Paso $i \(.+\): inicio$" <<<"$t" || faltan+=" $i-inicio"
    grep -qE "^[-0-9: ]+  Paso $i \(.+\): fin($|;)" <<<"$t" || faltan+=" $i-fin"
  done
  cv_expect_eq "the log: each step 0-9's start and end" "" "${faltan# }"
  # Each command line, as it starts and with the code it ended with: 0 for the
  # dump and the uninstallers; the restore's is its client's, which gives 1
  # when a statement of the dump failed (--force goes on), whatever it is.
  local cuerpo codigo restaura=""
  cuerpo=$(cut -c20- <<<"$t")
  faltan=""
  for linea in "\"$MQ_CARPETA\\respalda.bat\"" "C:\standins\desinstala.exe \"$MQ_ODBC_VIEJO\"" \
    'C:\standins\paquete.exe C:\standins\desinstala-servidor.txt' "\"$MQ_CARPETA\\restaura.bat\""; do
    grep -qxF "  Se ejecuta: $linea" <<<"$cuerpo" || faltan+=" [run: $linea]"
    codigo=$(L="$linea" awk 'BEGIN { l = ENVIRON["L"]; p = "  Terminó con el código de salida " }
      index($0, p) == 1 { r = substr($0, length(p) + 1); i = index(r, ": ");
                          if (i > 0 && substr(r, i + 2) == l) print substr(r, 1, i - 1) }' <<<"$cuerpo")
    case $linea in
      *restaura.bat*) restaura=$codigo; [[ $codigo =~ ^[0-9]+$ ]] || faltan+=" [an exit code: $linea]" ;;
      *) [ "$codigo" = 0 ] || faltan+=" [exit code 0: $linea, found: ${codigo:-none}]" ;;
    esac
  done
  cv_expect_eq "the log: each command line run, and its exit code (0; the restore's client: ${restaura:-none})" \
    "" "${faltan# }"
  faltan=""
  for linea in 'MySQL Server 5.1 - Setup Wizard' 'MySQL Server Instance Configuration Wizard' \
    'MySQL Administrator 1.1 - Setup Wizard' 'MySQL Connector/ODBC 3.51 - Setup Wizard'; do
    grep -qF "Ventana del instalador vista: \"$linea\"" <<<"$t" || faltan+=" [$linea]"
  done
  cv_expect_eq "the log: each installer window seen" "" "${faltan# }"
  cv_expect_true "the log: the verification's summary" \
    grep -qE '  Verificación del respaldo: [0-9]+ bases de datos y [0-9]+ tablas verificadas; [0-9]+ tablas contadas con [0-9.,]+ filas en el respaldo; 0 errores y 0 alertas\. El respaldo es válido\.$' <<<"$t"
  cv_expect_true "the log: the restore check's summary" \
    grep -qE '  Comprobación de la restauración: [0-9]+ tablas comprobadas en el servidor nuevo; 0 diferencias\.$' <<<"$t"
  faltan=""
  for linea in 'Diálogo "Contraseña de root": se pide la contraseña de root para los otros equipos' \
    'Respuesta a "Contraseña de root": Aceptar (la contraseña no se anota)' \
    'Mensaje "Fin" (advertencia): Proceso terminado' 'Respuesta a "Fin": Aceptar' \
    "Root puede conectarse desde los otros equipos (root@'%', todos los privilegios)"; do
    grep -qxF "  $linea" <<<"$(cut -c20- <<<"$t")" || faltan+=" [$linea]"
  done
  cv_expect_eq "the log: the password dialog, the last box, and their answers" "" "${faltan# }"
  cv_expect_eq "the log never holds root's password" 0 \
    "$(grep -cF -e "$MQ_CLAVE" -e "${MQ_CLAVE#Nueva.}" "$f" || true)"
}

# The two scripts, byte for byte: the folders in them in the console's code
# page, in which cmd reads them (437 in these prefixes; 850 on a Spanish
# Windows: the Spanish letters are the same bytes in both).
mq_revisa_scripts() {
  local f lineas cliente
  for f in respalda restaura; do
    if [ $f = respalda ]; then
      lineas="\"${MQ_BIN//%/%%}mysqldump\" --all-databases --force >RespaldoQMV.sql"
    else
      cliente="\"${MQ_UBICACION//%/%%}Bin\\mysql\" --user=root"
      lineas="$cliente --execute=\"SET GLOBAL max_allowed_packet=1073741824\""$'\r\n'"$cliente"
      lineas+=" --default-character-set=latin1 --max_allowed_packet=1073741824 --execute=\"SET SESSION"
      lineas+=" sql_mode='NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES', character_set_server=latin1;"
      lineas+=" source RespaldoQMV.sql;\" --force"
    fi
    cv_expect_eq "$f.bat in the console's code page: [$lineas]" \
      "$(printf '@echo off\r\n%s\r\n' "$lineas" | iconv -f UTF-8 -t CP437 | od -An -tx1)" \
      "$(od -An -tx1 <"$CV_DIR/$f.bat")"
  done
}

# What the server machine holds at the end of its whole run in one go: that,
# the scripts, and each stand-in started once with its script done, the guide
# opened.
mq_revisa_servidor() {
  mq_revisa_final
  mq_revisa_bitacora
  mq_revisa_scripts

  mq_revisa_guion "the old server's uninstaller" "$MQ_HERR/desinstala-servidor.txt"
  mq_revisa_guion "the new server's package" "$CV_DIR/mysql-essential-5.1.48-win32.msi"
  mq_revisa_guion "the administrator's package" "$CV_DIR/mysql-administrator-1.1.9-win.msi"
  mq_revisa_guion "the new driver's package" "$CV_DIR/mysql-connector-odbc-3.51.27-win32.msi"
  # (Wine hands the stand-in the guide's full path as %1, Windows its name or
  # its path: either names the guide of the program's folder.)
  local guia
  guia=$(tr -d '\r' <"$CV_DIR/arranque.txt" 2>/dev/null | iconv -f CP1252 -t UTF-8 || true)
  cv_expect_true "the installation guide opened: [${guia%%$'\n'*}]" \
    test "${guia%%$'\n'*}" = '"C:\standins\anotaarranque.exe" "Instalacion.htm"' -o \
    "${guia%%$'\n'*}" = "\"C:\\standins\\anotaarranque.exe\" \"$CV_DIR_WIN\\Instalacion.htm\""
  cv_expect_eq "from the program's folder" "$CV_DIR_WIN" "$(sed -n 2p <<<"$guia")"
}
