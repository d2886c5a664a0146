#!/usr/bin/env bash
# Step 8 opens root to the other machines with the password typed in the
# wizard's dialog, driven as a user drives it: Esc (root stays closed, the
# restore still runs), Enter on empty fields, two different texts, then a
# hostile password typed twice. Afterwards root@'%' holds every privilege with
# the grant option, a login over TCP with that password is matched by it, and
# the password is found nowhere in the machine. The server's general log shows
# what the program sent: the server's hash of the password, never the
# password itself.
#
# A MariaDB server of the scenario's own plays the new server: started with
# --skip-name-resolve and left with root@localhost only, so that a login from
# 127.0.0.1 can match nothing but root@'%'.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_servidor_propio
sql() { mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot -N -B -e "$1"; }
# While the program runs it connects as root@127.0.0.1 (the MariaDB driver
# goes over TCP when a port is given); every other account but root@localhost
# goes now, and root@127.0.0.1 once the program is done.
sql "DELETE FROM mysql.global_priv WHERE NOT ((User = 'root' AND Host IN ('localhost', '127.0.0.1'))
       OR User IN ('mariadb.sys', 'PUBLIC'));
     FLUSH PRIVILEGES;
     CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
     GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
     CREATE DATABASE x"
# Every statement the server receives from here on, in its general log.
general="$srv/general.log"
sql "SET GLOBAL general_log_file = '$general'; SET GLOBAL general_log = 1"
# root at 127.0.0.1 over TCP, with a password (or none); prints current_user().
login() { mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -uroot ${1:+"-p$1"} -N -B \
  -e 'select current_user()' 2>&1; }

cv_install 'C:\Calverin'
cv_ini_servidor_manual "$port"
# The new server's client: the stand-in, against this server (restaura.bat
# runs it with --execute: it reads no standard input).
cv_reg_add 'HKLM\Software\MySQL AB\MySQL Server 5.1' Location REG_SZ 'C:\MySQL51\' /reg:32
mkdir -p "$(cv_unix_path 'C:\MySQL51\Bin')"
cp "$CALVERIN_STANDINS_DIR/mysqlcliente.exe" "$(cv_unix_path 'C:\MySQL51\Bin\mysql.exe')"
# A dump of one table of one row, and its counts: the check after the
# restore has something to check.
printf 'CREATE DATABASE /*!32312 IF NOT EXISTS*/ datos1;\r\nCREATE TABLE datos1.t (id INT);\r\nINSERT INTO datos1.t VALUES (1);\r\n' \
  >"$(cv_unix_path 'C:\Calverin\RespaldoQMV.sql')"
printf 'Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\ndatos1\tt\t1\t1\r\n' \
  >"$(cv_unix_path 'C:\Calverin\Filas del respaldo.txt')"

root_at_any_host() { sql "SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'root' AND Host = '%'"; }

cv_start_shown
cv_click_step_box 8

# Esc: root stays closed; the restore still runs.
cv_press_enter
cv_wait_password_dialog cancel
cv_screenshot dialog "$CV_DLG"
cv_dialog_key Escape
cv_expect_msgbox 'Atención' cancelled $'No se indicó la contraseña de root: el usuario root no podrá conectarse al servidor desde los otros equipos. La restauración de las bases de datos continúa.\r\nPara habilitarlo más tarde, repita el paso "Restaurar bases de datos" (el respaldo no se restaura de nuevo). Deje marcado solo el paso "Restaurar bases de datos" (quite la marca de los demás) y pulse Iniciar.'
cv_expect_msgbox Fin end-cancelled "Proceso terminado"
cv_expect_true "the restore script was written and run" test -f "$(cv_unix_path 'C:\Calverin\restaura.bat')"
cv_expect_eq "after Esc: no root at %" 0 "$(root_at_any_host)"

# Enter on empty fields, then two different texts, then the password twice.
# Only characters of the keyboard's own map: xdotool types any other one by
# remapping a key for a moment, which a busy Wine may read after the map is
# back (an accented password is proven natively, byte for byte).
clave=$'Ab\'; DROP DATABASE x; --"\\z'
# What the server got: the program's ANSI code page.
clave_ansi=$(printf '%s' "$clave" | iconv -f UTF-8 -t CP1252)
# A piece of it that nothing else the program or the server writes holds.
needle="DROP DATABASE x"
cv_press_enter
cv_wait_password_dialog empty
cv_dialog_key Return
cv_expect_msgbox 'Atención' empty 'Escriba la contraseña que tendrá el usuario root en los otros equipos.'
cv_wait_password_dialog mismatch
cv_dialog_type 'uno'
cv_dialog_key Tab
cv_dialog_type 'dos'
cv_dialog_key Return
cv_expect_msgbox 'Atención' mismatch 'La contraseña y su confirmación no coinciden. Escríbalas de nuevo.'
cv_wait_password_dialog accepted
cv_dialog_type "$clave"
cv_dialog_key Tab
cv_dialog_type "$clave"
cv_screenshot typed "$CV_DLG"
cv_dialog_key Return
cv_expect_msgbox Fin end-accepted "Proceso terminado"
cv_close
cv_wait_exit

sql "SET GLOBAL general_log = 0"
sql "DROP USER 'root'@'127.0.0.1'"
cv_expect_eq "root at % exists" 1 "$(root_at_any_host)"
# What the first statement, the insertion into the account table, does on
# this server (the program passes its refusal over in silence).
cv_log "the insertion on $(sql 'SELECT VERSION()'): $(sql "INSERT INTO mysql.user (Host, User, Password, ssl_cipher,
  x509_issuer, x509_subject) VALUES ('%', 'otro', PASSWORD('x'), '', '', '')" 2>&1 | grep ERROR || true)"
grants=$(sql "SHOW GRANTS FOR 'root'@'%'")
cv_expect_true "all privileges with the grant option" \
  grep -q '^GRANT ALL PRIVILEGES ON \*\.\* TO `root`@`%` IDENTIFIED BY PASSWORD .* WITH GRANT OPTION$' <<<"$grants"
cv_expect_eq "login over TCP with the password" "root@%" "$(login "$clave_ansi")"
cv_expect_true "refused without the password" grep -q 'Access denied' <<<"$(login '')"
cv_expect_true "refused with another password" grep -q 'Access denied' <<<"$(login 'uno')"
cv_expect_eq "the database x is still there (nothing injected)" x "$(sql "SHOW DATABASES LIKE 'x'")"

# What the server received: the grant with the hash it keeps now, and the
# password in no statement (as the program sends it, in the code page).
hash=$(sql "SELECT Password FROM mysql.user WHERE User = 'root' AND Host = '%'")
cv_log "root at %: $hash"
cv_expect_true "the server keeps a hash" grep -qE '^\*[0-9A-F]{40}$' <<<"$hash"
cv_expect_true "the grant the server received carries the hash" \
  grep -qF "IDENTIFIED BY PASSWORD '$hash' WITH GRANT OPTION" "$general"
cv_expect_eq "statements with the password in the server's log" "" \
  "$(grep -aF -e "$needle" -e "$clave_ansi" "$general" || true)"

# Nowhere in the machine: files and registry of the prefix, in the code page
# and as UTF-16.
found=$(grep -rlaF -- "$needle" "$WINEPREFIX" 2>/dev/null || true)
found16=$(grep -rlaP -- "$(printf '%s' "$needle" | sed 's/./&\\x00/g')" "$WINEPREFIX" 2>/dev/null || true)
cv_expect_eq "password in the prefix's files" "" "$found$found16"
