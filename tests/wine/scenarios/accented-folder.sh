#!/usr/bin/env bash
# The program in a folder with blanks and accents: the settings file lands
# beside it and the auto-start value holds its full path, quoted.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Archivos de programa\Calverin Ñ'
cv_start_shown
cv_expect_ini <<'INI'
[MySQL]
Ruta BIN=c:\mysql\bin\
[Programa]
Proceso actual=0
Proceso automático=S
Es servidor=N
INI
cv_expect_reg "auto-start value, quoted" "$CV_RUN" Calverin '"C:\Archivos de programa\Calverin Ñ\Calverin.exe"'
cv_expect_true "no settings file in C:\\ (the working folder it was started from)" \
  test ! -e "$WINEPREFIX/drive_c/Calverin.ini"
cv_close
cv_wait_exit
