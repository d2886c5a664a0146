#!/usr/bin/env bash
# What start-up makes of the values it finds in the settings file, read
# through the real profile functions: the step as a number (rounded, 0 when
# it is no number), the mode in any case with blanks around it.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'

# Programa values | ticked | highlighted | mode shown
cases=(
  "Proceso actual=9|Proceso automático=S|XXXXXXXXXX|.........X|AUTOMÁTICA"
  "Proceso actual=10|Proceso automático=S|XXXXXXXXXX|..........|AUTOMÁTICA"
  "Proceso actual=abc|Proceso automático=S|..........|X.........|AUTOMÁTICA"
  "Proceso actual=3.5|Proceso automático=S|XXXX......|....X.....|AUTOMÁTICA"
  "Proceso actual=2.5|Proceso automático=S|XX........|..X.......|AUTOMÁTICA"
  "Proceso actual= 1 |Proceso automático=  s  |X.........|.X........|AUTOMÁTICA"
  "Proceso actual=1|Proceso automático=no|X.........|.X........|MANUAL"
)
for c in "${cases[@]}"; do
  IFS='|' read -r paso modo ticked bold shown <<<"$c"
  printf '[MySQL]\nRuta BIN=d:\\mysql\\bin\n[Programa]\n%s\n%s\nEs servidor=N\n' "$paso" "$modo" | cv_write_ini
  cv_start_shown
  cv_expect_steps "$paso, $modo" ticked="$ticked" bold="$bold"
  cv_expect_eq "$paso, $modo: mode shown" "Ejecución de opciones: $shown" \
    "$(cv_ctl_text "$CV_LABEL3" | tr -d '\r' | tail -n1)"
  cv_close
  cv_wait_exit
done
# The folder without its final backslash is completed in memory only.
cv_expect_eq "Ruta BIN kept as written" 'd:\mysql\bin' "$(cv_ini_get MySQL 'Ruta BIN')"
