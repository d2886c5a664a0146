#!/usr/bin/env bash
# Enter presses the default button "&Iniciar": on the server at step 0 in
# automatic mode, first without the packages in the program's folder, then
# with them but with no dump program in the client-tools folder, the run
# stops at once with its error box; the window stays, nothing is written.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
cv_add_uninstall_entry 'MySQL Servers and Clients 4.0.16' 'C:\WINDOWS\IsUninst.exe -f"C:\mysql\Uninst.isu"'
cv_write_ini <<'INI'
[MySQL]
Ruta BIN=c:\mysql\bin
[Programa]
Proceso actual=0
Proceso automático=S
Es servidor=S
INI
cp "$CV_INI" "$CV_OUT/ini-before"
cv_start_shown
cv_expect_eq "the default button" "defecto=1 texto=&Iniciar" \
  "defecto=$(cv_ctl "$CV_PROCEDER" defecto) texto=$(cv_ctl_text "$CV_PROCEDER")"

cv_press_enter
if cv_wait_msgbox 'Atención' missing-packages; then
  cv_expect_eq "error box text" \
    "Faltan en la carpeta del programa (C:\\Calverin\\) estos archivos, que la actualización necesita:"$'\r\n'"    mysql-essential-5.1.48-win32.msi"$'\r\n'"    Instalacion.htm"$'\r\n'"    mysql-administrator-1.1.9-win.msi"$'\r\n'"    mysql-connector-odbc-3.51.27-win32.msi"$'\r\n\r\n'"Cópielos en esa carpeta y pulse Iniciar de nuevo. No se hizo ningún cambio." \
    "$(cv_msgbox_text)"
  cv_screenshot packages-box "$CV_MSGBOX"
  cv_msgbox_ok
  cv_wait_gone 'Atención'
fi
cv_put_packages
cv_press_enter
if cv_wait_msgbox 'Atención' missing-dump; then
  # The folder as read, with the backslash that start-up adds.
  cv_expect_eq "error box text" \
    "El programa 'MySQLDUMP.exe' no se encuentra en la ruta 'c:\\mysql\\bin\\'. Escriba la carpeta donde está en el valor 'Ruta BIN' de la sección [MySQL] del archivo C:\\Calverin\\Calverin.ini, guárdelo y pulse Iniciar de nuevo."$'\r\n'"Proceso detenido" \
    "$(cv_msgbox_text)"
  cv_screenshot error-box "$CV_MSGBOX"
  cv_msgbox_ok
fi

cv_expect_true "the program still runs after the box" cv_alive
cv_read_controls after
cv_expect_steps "nothing ticked, step 0 still current" ticked=.......... bold=X.........
cv_expect_eq "status label hidden" 0 "$(cv_ctl "$CV_LABEL1" visible)"
cv_expect_file "settings file unchanged" "$CV_OUT/ini-before" "$CV_INI"
cv_expect_true "no backup script written" test ! -e "$CV_DIR/respalda.bat"
cv_close
cv_wait_exit
