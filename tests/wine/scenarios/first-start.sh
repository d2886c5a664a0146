#!/usr/bin/env bash
# First start on a machine without the old server and without a settings
# file: the program writes the defaults, registers itself to start at logon
# and shows a terminal in automatic mode at step 0.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
cv_start_shown

cv_expect_eq "caption" "Actualizar a MySQL 5.0" "$(cv_window_name)"
cv_expect_eq "client area, pixels (6285 x 7650 twips)" "419x510" "$(cv_window_size)"
cv_expect_ini <<'INI'
[MySQL]
Ruta BIN=c:\mysql\bin\
[Programa]
Proceso actual=0
Proceso automático=S
Es servidor=N
INI
# The path in quotes: unquoted, a path with blanks could start another program.
cv_expect_reg "auto-start value, 32-bit view" "$CV_RUN" Calverin '"C:\Calverin\Calverin.exe"'
cv_expect_no_reg "no auto-start value in the 64-bit view" "$CV_RUN" Calverin /reg:64

cv_read_controls shown
cv_expect_eq "Label3" $'Este equipo se reconoció como: TERMINAL\r\n\r\nEjecución de opciones: AUTOMÁTICA' \
  "$(cv_ctl_text "$CV_LABEL3")"
cv_expect_steps "step 0 current, nothing ticked, boxes disabled" \
  ticked=.......... bold=X......... boxes=.......... labels=XXXXXXXXXX points=10,8,8,8,8,8,8,8,8,8
cv_expect_eq "Label2" "Las demás aplicaciones deberán estar cerradas, para proceder o continuar" \
  "$(cv_ctl_text "$CV_LABEL2")"
cv_expect_eq "the start button" "texto=&Iniciar defecto=1 habilitado=1" \
  "texto=$(cv_ctl_text "$CV_PROCEDER") defecto=$(cv_ctl "$CV_PROCEDER" defecto) habilitado=$(cv_ctl "$CV_PROCEDER" habilitado)"
cv_expect_eq "the status label is hidden" 0 "$(cv_ctl "$CV_LABEL1" visible)"
cv_expect_eq "step captions" \
  "Respaldar base de datos|Verificar respaldo|Desinstalar MyODBC 3.51.06|Desinstalar MySQL 4.0.16|Reiniciar Windows|Instalar MySQL 5.1|MySQL Administrator|Instalar MyODBC 3.51.27|Restaurar bases de datos|Restaurar carpetas de reportes/imágenes" \
  "$(for i in 0 1 2 3 4 5 6 7 8 9; do [ $i = 0 ] || printf '|'; cv_ctl_text "$(cv_lbl $i)"; done)"

# Places in pixels (twips / 15): x,y,width,height; a step caption's size
# fits its text (and grows with the highlight): only its corner is compared.
expected="Label1 16,432,289,65
Label2 16,8,385,41
Label3 16,56,385,57
cmdProceder 320,464,81,33"
found="Label1 $(cv_ctl "$CV_LABEL1" rect)
Label2 $(cv_ctl "$CV_LABEL2" rect)
Label3 $(cv_ctl "$CV_LABEL3" rect)
cmdProceder $(cv_ctl "$CV_PROCEDER" rect)"
for i in 0 1 2 3 4 5 6 7 8 9; do
  y=$((120 + 32 * i))
  expected+=$'\n'"lblUnistal($i) 64,$y chkUnistal($i) 328,$y,13,13"
  found+=$'\n'"lblUnistal($i) $(cv_ctl "$(cv_lbl $i)" rect | cut -d, -f1,2) chkUnistal($i) $(cv_ctl "$(cv_chk $i)" rect)"
done
cv_expect_eq "layout" "$expected" "$found"
cv_screenshot

cv_close
cv_wait_exit
cv_expect_reg "closed at step 0: auto-start value kept" "$CV_RUN" Calverin '"C:\Calverin\Calverin.exe"'
