#!/usr/bin/env bash
# The dump of step 0 runs for a while (a stand-in for the dump program writes
# it slowly, for about 7 s), and meanwhile the window answers: another program
# reads its controls (the step boxes' ticks are messages the window must
# answer within a second), Label1 shows the command line and, under it, the
# dump's size so far and the time, refreshed as the dump grows; then the run
# goes on to its end.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
cv_write_ini <<'INI'
[Programa]
Proceso actual=0
Proceso automático=N
Es servidor=S
INI
mkdir -p "$(cv_unix_path 'C:\mysql\bin')"
cp "$CALVERIN_STANDINS_DIR/vuelca.exe" "$(cv_unix_path 'C:\mysql\bin\mysqldump.exe')"
dump=$(cv_unix_path 'C:\Calverin\RespaldoQMV.sql')

cv_start_shown
cv_click_step_box 0
cv_press_enter

# Read while the dump runs, until two reads have shown two different second
# lines with some megabytes in them.
primera="" segunda="" sin_respuesta=0 lecturas=0
re='^Respaldo: ([0-9.]+) MB · ([0-9]+):([0-9][0-9]) transcurridos$'
for i in $(seq 60); do
  cv_read_controls "during-$i"
  lecturas=$i
  [ "$(cv_ctl "$(cv_chk 0)" marca)" = "?" ] && sin_respuesta=1
  texto=$(cv_ctl_text "$CV_LABEL1")
  linea2=${texto#*$'\r\n'}
  if [ "$(cv_ctl "$CV_LABEL1" visible)" = 1 ] && [ "$linea2" != "$texto" ] && [[ $linea2 =~ $re ]]; then
    mb=${BASH_REMATCH[1]//./}
    if [ -z "$primera" ]; then
      primera=$linea2
      cv_expect_eq "Label1's first line during the dump" '"C:\Calverin\respalda.bat"' "${texto%%$'\r\n'*}"
      cv_screenshot during
    elif [ "$linea2" != "$primera" ] && [ "$mb" -ge 1 ]; then
      segunda=$linea2
      break
    fi
  fi
  sleep 0.3
done
cv_log "read $lecturas times during the dump; lines seen: [$primera] [$segunda]"
cv_expect_true "Label1 showed the dump's size and time while it ran" test -n "$primera"
cv_expect_true "the second line was refreshed with the dump growing" test -n "$segunda"
cv_expect_eq "the window answered every read during the dump" 0 "$sin_respuesta"

cv_expect_msgbox Fin end "Proceso terminado" 30
cv_read_controls after
cv_expect_eq "Label1 hidden after the dump" 0 "$(cv_ctl "$CV_LABEL1" visible)"
cabecera=$'-- MySQL dump 9.10\r\n--\r\n-- Host: localhost    Database: \r\n'
cv_expect_eq "the whole dump was written before the run went on" $((${#cabecera} + 28 * 262144)) \
  "$(stat -c %s "$dump")"
cv_close
cv_wait_exit
