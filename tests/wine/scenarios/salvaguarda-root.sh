#!/usr/bin/env bash
# Step 8 opens root to the other machines with statements that the server
# may refuse, and a refusal of them passes in silence: what counts is what
# root@'%' holds afterwards, as the server lists its grants. Here the account
# the program connects with (root without a password over 127.0.0.1) has
# every privilege but the grant option, so the grant to root@'%' is refused:
# one box says that root could not be opened, and the run still ends with
# "Proceso terminado" (the restore itself was whole).
#
# A MariaDB server of the scenario's own plays the new server, as in
# root-remoto; a manual pass of step 8 alone, over a dump whose verification
# counted no table.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"
cv_begin
cv_servidor_propio
sql() { mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot -N -B -e "$1"; }
sql "DELETE FROM mysql.global_priv WHERE NOT ((User = 'root' AND Host IN ('localhost', '127.0.0.1'))
       OR User IN ('mariadb.sys', 'PUBLIC'));
     FLUSH PRIVILEGES;
     CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
     GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1';
     REVOKE GRANT OPTION ON *.* FROM 'root'@'127.0.0.1'"
cv_expect_eq "the program's account lacks the grant option" "GRANT ALL PRIVILEGES ON *.* TO \`root\`@\`127.0.0.1\`" \
  "$(sql "SHOW GRANTS FOR 'root'@'127.0.0.1'" | grep ' ON \*\.\* ')"

cv_install 'C:\Calverin'
cv_ini_servidor_manual "$port"
cv_reg_add 'HKLM\Software\MySQL AB\MySQL Server 5.1' Location REG_SZ 'C:\MySQL51\' /reg:32
mkdir -p "$(cv_unix_path 'C:\MySQL51\Bin')"
cp "$CALVERIN_STANDINS_DIR/mysqlcliente.exe" "$(cv_unix_path 'C:\MySQL51\Bin\mysql.exe')"
# A dump of one table of one row, and its counts: the check after the
# restore has something to check.
printf 'CREATE DATABASE /*!32312 IF NOT EXISTS*/ datos1;\r\nCREATE TABLE datos1.t (id INT);\r\nINSERT INTO datos1.t VALUES (1);\r\n' \
  >"$(cv_unix_path 'C:\Calverin\RespaldoQMV.sql')"
printf 'Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\ndatos1\tt\t1\t1\r\n' \
  >"$(cv_unix_path 'C:\Calverin\Filas del respaldo.txt')"

cv_start_shown
cv_click_step_box 8
cv_press_enter
cv_wait_password_dialog clave
MQ_CLAVE='Clave.Root-1'
fl_clave
if fl_espera_caja 'Atención' root-cerrada 30 'No se pudo abrir la cuenta root'; then
  cv_msgbox_ok
  cv_wait_gone 'Atención'
  fl_cajas 30 "$CV_OUT/cajas.txt"
  cv_expect_eq "then the pass ends with the \"Fin\" box and no other" "Fin: Proceso terminado" \
    "$(sed 's/ *$//' "$CV_OUT/cajas.txt")"
fi
cv_close
cv_wait_exit
cv_expect_eq "root at % does not exist" 0 "$(sql "SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'root' AND Host = '%'")"
