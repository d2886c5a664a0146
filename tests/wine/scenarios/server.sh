#!/usr/bin/env bash
# A machine with the old server (its 32-bit uninstall entry) is recognised as
# the server, and the role, once written, is not looked at again.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
entry='MySQL Servers and Clients 4.0.16'
cv_add_uninstall_entry "$entry" 'C:\WINDOWS\IsUninst.exe -f"C:\mysql\Uninst.isu"'

cv_start_shown
cv_expect_eq "Es servidor written" "S" "$(cv_ini_get Programa 'Es servidor')"
cv_read_controls server
cv_expect_eq "Label3" $'Este equipo se reconoció como: SERVIDOR\r\n\r\nEjecución de opciones: AUTOMÁTICA' \
  "$(cv_ctl_text "$CV_LABEL3")"
cv_screenshot
cv_close
cv_wait_exit

# The old server gone, the settings file still says server.
cv_wine reg delete "$CV_UNINSTALL32\\$entry" /f >>"$CV_OUT/wine.log" 2>&1
cv_start_shown
cv_read_controls again
cv_expect_eq "Label3 after the entry is gone" $'Este equipo se reconoció como: SERVIDOR\r\n\r\nEjecución de opciones: AUTOMÁTICA' \
  "$(cv_ctl_text "$CV_LABEL3")"
cv_expect_eq "Es servidor kept" "S" "$(cv_ini_get Programa 'Es servidor')"
cv_close
cv_wait_exit
