#!/usr/bin/env bash
# The whole upgrade of a server machine, from its first start to "Proceso
# terminado", on the prepared server machine of maquina.sh: the program's
# folder without a settings file, the three packages and the installation
# guide, the old products' uninstall entries, the old dump program, the old
# data folder with its report and image folders, a MariaDB server of the
# scenario's own playing the old server, and the stand-ins doing the
# installers' work.
#
# The run: "&Iniciar", steps 0 to 4, the restart (the program comes back by
# itself from its auto-start value), "&Iniciar" again, root's password at
# step 8, up to the end; a screenshot of each step. Then: every database,
# table and row of the old server is in the new one (counts and the rows'
# bytes, table by table, as figured on the old server before it was stopped),
# root logs in from "%" with the password, both data sources hold their
# attributes, every report and image file was copied byte for byte, and the
# auto-start value is gone.
#
# Every folder the run names has an accent: the program's, the old client
# tools' (its "Ruta BIN", which the dump script names) and the new server's
# (its "Location", which the restore script names). The scripts are read by
# the batch interpreter in the console's code page, the program's other files
# in the ANSI one.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"

MQ_CARPETA='C:\Aplicación Zorbeta'
MQ_BIN='C:\Archivos de programa\Compañía\MySQL 4.0\bin\'
MQ_UBICACION='C:\Archivos de programa\Compañía\MySQL Server 5.1\'

mq_carpetas "$CALVERIN_WINE_DIR/scenarios/$CV_NAME"
cv_begin
mq_maquina_servidor
mq_corre_servidor
mq_revisa_servidor
