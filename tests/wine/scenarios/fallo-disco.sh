#!/usr/bin/env bash
# A full disk, twice, on the server machine of actualizacion-servidor.
#
# During the dump: the program's folder (C:\Calverin) is a small file system
# of its own (a size-limited tmpfs), so the dump is cut where the disk fills
# up. The verification must catch the cut by the rows it counts, and the run
# must stop before anything is uninstalled; once there is room again, a press
# of "&Iniciar" in the same window verifies again and the report names the
# missing rows ("Faltan filas ...").
#
# During the copy of the folders (step 9, a manual pass): the new data folder
# is a small tmpfs that holds an older copy of two reports. Every failure is
# told; the old data folder stays as it was; each target is either a whole
# copy or what it was before, never a half-written file; nothing of a copy
# is left behind; one box for each file that does not fit, naming it.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

mq_carpetas "$CALVERIN_WINE_DIR/scenarios/$CV_NAME"
cv_begin
mq_maquina_servidor
FL_MONTAJES=()
fl_desmonta() {
  local m
  for m in "${FL_MONTAJES[@]}"; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
  FL_MONTAJES=()
}
cv_at_exit fl_desmonta
# A size-limited tmpfs over FOLDER, with what the folder held: fl_monta FOLDER KB
fl_monta() {
  local guarda="$CV_OUT/guarda-$RANDOM"
  mkdir -p "$1" "$guarda"
  cp -a "$1/." "$guarda/"
  mount -t tmpfs -o "size=$2k" tmpfs "$1" || cv_die "could not mount a tmpfs over $1"
  FL_MONTAJES+=("$1")
  cp -a "$guarda/." "$1/" || cv_die "what $1 held does not fit in $2 KB"
  rm -rf "$guarda"
  cv_log "$1: a tmpfs of $2 KB, $(df -k --output=avail "$1" | tail -n 1 | tr -d ' ') KB free"
}
entradas() {
  local e
  for e in "$MQ_ODBC_VIEJO" "$MQ_SERVIDOR_VIEJO"; do
    cv_reg_get "$CV_UNINSTALL32\\$e" UninstallString /reg:64 >/dev/null && printf '%s|' "$e" || true
  done
}
carpeta_vieja() { (cd "$MQ_DV" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
carpeta_vieja >"$CV_OUT/carpeta-vieja.md5"

# --- the dump cut by a full disk ---------------------------------------------------
# Room for the program's files and about 200 KB of the dump: less than the
# first two databases.
fl_monta "$CV_DIR" $(( $(du -sk "$CV_DIR" | cut -f1) + 200 ))
cv_start_shown
cv_press_enter
fl_cajas 150 "$CV_OUT/cajas-respaldo.txt"
cv_log "RespaldoQMV.sql: $(stat -c %s "$CV_DIR/RespaldoQMV.sql" 2>/dev/null) bytes; free: $(df -k --output=avail "$CV_DIR" | tail -n 1 | tr -d ' ') KB"
cv_expect_true "the run stopped with a box \"Errores detectados\"" \
  grep -q '^Errores detectados: .*Proceso cancelado' "$CV_OUT/cajas-respaldo.txt"
cv_expect_eq "nothing uninstalled" "$MQ_ODBC_VIEJO|$MQ_SERVIDOR_VIEJO|" "$(entradas)"
cv_expect_true "no uninstaller ran" test ! -e "$MQ_HERR/desinstala-servidor.txt.log" -a ! -e "$MQ_STANDINS_LOG"
cv_expect_eq "the old server still answers" responde "$(mq_responde && echo responde || echo parado)"
fl_lee_controles respaldo-cortado
cv_expect_steps "the run stopped at step 1" ticked=X......... bold=.X........
cv_log "settings: Proceso actual=$(cv_ini_get Programa 'Proceso actual') Proceso automático=$(cv_ini_get Programa 'Proceso automático')"
cv_log "Errores del respaldo.txt: $(stat -c %s "$CV_DIR/Errores del respaldo.txt" 2>/dev/null) bytes"

# Room again; the same window, a press: the verification of the cut dump again.
mount -o remount,size=20m "$CV_DIR"
cv_press_enter
fl_cajas 150 "$CV_OUT/cajas-respaldo-2.txt"
cv_expect_true "again: the run stopped with a box \"Errores detectados\"" \
  grep -q '^Errores detectados: .*Proceso cancelado' "$CV_OUT/cajas-respaldo-2.txt"
reporte=$(iconv -f CP1252 -t UTF-8 "$CV_DIR/Errores del respaldo.txt" | tr -d '\r')
cp "$CV_DIR/Errores del respaldo.txt" "$CV_OUT/" || true
cv_log "Errores del respaldo.txt: $(head -n 8 <<<"$reporte" | tr '\n' '|')"
cv_expect_true "the report names the rows the cut dump lacks (\"Faltan filas ...\")" grep -q 'Faltan filas de la tabla' <<<"$reporte"
cv_expect_eq "the settings go back to the dump, by hand" "0 N" \
  "$(cv_ini_get Programa 'Proceso actual') $(cv_ini_get Programa 'Proceso automático')"
cv_expect_eq "still nothing uninstalled" "$MQ_ODBC_VIEJO|$MQ_SERVIDOR_VIEJO|" "$(entradas)"
cv_close
cv_wait_exit 15 || fl_mata "the program that did not close"

# --- the copy of the folders on a full disk ----------------------------------------
mq_clave_servidor_nuevo
cv_ini_servidor_manual "$MQ_PUERTO"
DN="$(cv_unix_path "${MQ_DATOS_NUEVOS%\\}")/data"
mkdir -p "$DN/datos1/reportes" "$DN/datos2/reportes"
fl_monta "$DN" 64
printf 'el reporte de antes\r\n' >"$DN/datos1/reportes/ventas.rpt"
printf 'el stock de antes\r\n' >"$DN/datos2/reportes/stock.rpt"
cp "$DN/datos1/reportes/ventas.rpt" "$CV_OUT/ventas-antes.rpt"
cp "$DN/datos2/reportes/stock.rpt" "$CV_OUT/stock-antes.rpt"
cv_start_shown
cv_click_step_box 9
cv_press_enter
fl_cajas 90 "$CV_OUT/cajas-copia.txt"
cv_log "the boxes of the copy: $(wc -l <"$CV_OUT/cajas-copia.txt")"
cv_expect_true "the failures are told (a box before the last)" test "$(grep -vc '^Fin:' "$CV_OUT/cajas-copia.txt")" -ge 1
cv_expect_eq "the manual pass ends with the \"Fin\" box" "Fin: Proceso terminado" "$(tail -n 1 "$CV_OUT/cajas-copia.txt" | sed 's/ *$//')"
cv_expect_eq "the old data folder as it was" "$(cat "$CV_OUT/carpeta-vieja.md5")" "$(carpeta_vieja)"
copiados="" intactos="" faltan="" medios=""
for f in "${MQ_COPIADOS[@]}"; do
  if [ ! -e "$DN/$f" ]; then
    faltan+="$f; "
  elif cmp -s "$MQ_DV/$f" "$DN/$f"; then
    copiados+="$f; "
  elif [ "$f" = datos1/reportes/ventas.rpt ] && cmp -s "$CV_OUT/ventas-antes.rpt" "$DN/$f"; then
    intactos+="$f; "
  elif [ "$f" = datos2/reportes/stock.rpt ] && cmp -s "$CV_OUT/stock-antes.rpt" "$DN/$f"; then
    intactos+="$f; "
  else
    medios+="$f ($(stat -c %s "$DN/$f") of $(stat -c %s "$MQ_DV/$f") bytes); "
  fi
done
cv_log "copied whole: ${copiados:-none}"
cv_log "left as they were: ${intactos:-none}"
cv_log "not there: ${faltan:-none}"
cv_expect_eq "no target half written" "" "$medios"
cv_expect_true "some file did not fit (the disk was full)" test -n "$intactos$faltan"
cv_expect_eq "nothing of a copy left behind" "" "$(cd "$DN" && find . -iname 'cal*.tmp' -printf '%P(%s) ')"
# One box for each file that did not fit, naming it: not one for every chunk
# of it (ventas.rpt has three).
cajas="" esperadas="" fallidos=0
for f in "${MQ_COPIADOS[@]}"; do
  case "$intactos$faltan" in *"$f; "*) ;; *) continue ;; esac
  fallidos=$((fallidos + 1))
  esperadas+="${f##*/}: 1; "
  cajas+="${f##*/}: $(grep -c "^ERROR: Error al copiar .*${f##*/}" "$CV_OUT/cajas-copia.txt" || true); "
done
cv_expect_eq "one box for each file that did not fit, naming it" "$esperadas" "$cajas"
cv_expect_eq "no other box of a copy" "$fallidos" "$(grep -c '^ERROR: Error al copiar' "$CV_OUT/cajas-copia.txt" || true)"
