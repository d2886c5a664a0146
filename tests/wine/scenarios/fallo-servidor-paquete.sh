#!/usr/bin/env bash
# Two faults in one whole run of the server machine of actualizacion-servidor.
#
# The old server stops while the verification (step 1) counts its rows (held
# here on a table another session keeps locked): the run stops with a clear
# message, the settings go back to the dump by hand (manual mode, step 0),
# nothing is uninstalled and the old server's data are intact. Once the server
# is back, a press of "&Iniciar" in the same window verifies again and the run
# goes on, across the restart, in automatic mode.
#
# After the restart, the new server's package shows no window (its script
# only writes the registry): after 45 s the "Atención" box, step 5 not ticked
# nor passed. Then the good package, slow to start (its first window after
# 60 s): the box says it is still starting, and the next press waits for it
# without opening the package again; the run goes on to the end, and the
# machine ends as in a whole run.
. "$(dirname "$0")/../lib.sh"
. "$CV_LIB_DIR/maquina.sh"
. "$CV_LIB_DIR/fallos.sh"

fl_maquina
cv_at_exit fl_quita_candado
carpeta_vieja() { (cd "$MQ_DV" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
carpeta_vieja >"$CV_OUT/carpeta-vieja.md5"
entradas() {
  local e
  for e in "$MQ_ODBC_VIEJO" "$MQ_SERVIDOR_VIEJO"; do
    cv_reg_get "$CV_UNINSTALL32\\$e" UninstallString /reg:64 >/dev/null && printf '%s|' "$e" || true
  done
}

# --- the old server stops during the verification --------------------------------
cv_start_shown
fl_arma respaldo-zorbetareportes
cv_press_enter
fl_espera_pausa respaldo-zorbetareportes 30 || cv_die "the dump did not reach its last database"
fl_candado datos1.clientes
fl_suelta respaldo-zorbetareportes
fl_espera 30 "the verification counting datos1.clientes" fl_cuenta_espera || cv_die "no verification at step 1"
"$CV_LIB_DIR/mariadb-stop.sh" "$MQ_VIEJO" >>"$CV_OUT/vigia.log" 2>&1
fl_quita_candado
cv_log "the old server stopped during the verification"
cv_expect_eq "the old server no longer answers" parado "$(mq_responde && echo responde || echo parado)"
fl_cajas 60 "$CV_OUT/cajas-verificacion.txt"
cv_log "the boxes: $(tr '\n' ' ' <"$CV_OUT/cajas-verificacion.txt")"
cv_expect_true "a box says the run was cancelled" grep -q '^Errores detectados: .*Proceso cancelado' "$CV_OUT/cajas-verificacion.txt"
cp "$CV_DIR/Errores del respaldo.txt" "$CV_OUT/Errores del respaldo-servidor-parado.txt" 2>/dev/null || true
cv_log "Errores del respaldo.txt: $(iconv -f CP1252 -t UTF-8 "$CV_DIR/Errores del respaldo.txt" | tr -d '\r' | head -n 6 | tr '\n' '|')"
fl_lee_controles tras-verificacion
cv_expect_steps "the run stopped at step 1" ticked=X......... bold=.X........
cv_expect_eq "the settings go back to the dump, by hand" "0 N" \
  "$(cv_ini_get Programa 'Proceso actual') $(cv_ini_get Programa 'Proceso automático')"
cv_expect_eq "nothing uninstalled" "$MQ_ODBC_VIEJO|$MQ_SERVIDOR_VIEJO|" "$(entradas)"
cv_expect_eq "the old data folder intact" "$(cat "$CV_OUT/carpeta-vieja.md5")" "$(carpeta_vieja)"
cv_expect_true "no uninstaller ran" test ! -e "$MQ_HERR/desinstala-servidor.txt.log" -a ! -e "$MQ_STANDINS_LOG"

fl_rearranca_viejo
mq_cifras "$MQ_VIEJO" >"$CV_OUT/cifras-viejo-de-nuevo.txt"
cv_expect_eq "the old server's data intact" "$(cat "$CV_OUT/cifras-viejo.txt")" "$(cat "$CV_OUT/cifras-viejo-de-nuevo.txt")"

# The package of the new server that shows no window, for step 5.
PAQ5="$CV_DIR/mysql-essential-5.1.48-win32.msi"
cp "$PAQ5" "$CV_OUT/paquete-bueno.msi"
cv_to_ansi >"$PAQ5" <<EOF2
reg|32|$MQ_CLAVE51|Location|$MQ_UBICACION
EOF2

# The press that goes on: in the same window, the verification again.
MQ_ANTES=$(mq_otros_programas)
cv_press_enter
mq_hasta_reinicio 120
cv_expect_eq "step 5 saved before the restart" 5 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_eq "the run that went on goes on in automatic mode after the restart" S \
  "$(v=$(cv_ini_get Programa 'Proceso automático'); echo "${v:-S}")"
cv_find_window 20 && cv_wait_until 5 mq_busca_programa || cv_die "the program did not come back after the restart"
cv_wait_first_activation
cv_expect_true "the window says AUTOMÁTICA" grep -q 'AUTOMÁTICA' <<<"$(cv_ctl_text "$CV_LABEL3")"

# --- the package without a window ------------------------------------------------
cv_press_enter
cv_expect_msgbox 'Atención' paquete-mudo \
  "El instalador 'mysql-essential-5.1.48-win32.msi' no mostró su ventana \"MySQL Server 5.1 - Setup Wizard\" en 45 segundos. Compruebe que se puede instalar en este equipo y pulse Iniciar para repetir este paso."$'\r\n'"Proceso detenido" 70
fl_lee_controles tras-paquete-mudo
cv_expect_steps "step 5 neither ticked nor passed" ticked=XXXXX..... bold=.....X....
cv_expect_eq "step 5 still the one saved" 5 "$(cv_ini_get Programa 'Proceso actual')"
cv_expect_eq "the package without a window ran once, its command done" "1 1" \
  "$(awk '/^ok /{o++; next} /^FAILED /{next} {s++} END {print s+0, o+0}' "$PAQ5.log" 2>/dev/null)"

# --- a slow installer ------------------------------------------------------------
# The good package, slow to start: its first window comes after 60 s. The
# first press stops after 45 s saying that it is still starting; the press
# that follows waits for that same installer, which is never opened twice.
mv "$PAQ5.log" "$CV_OUT/paquete-mudo.log"
{ printf 'espera|C:\\standins\\pedidos\\nunca|60000\r\n'; cat "$CV_OUT/paquete-bueno.msi"; } >"$PAQ5"
cv_press_enter
cv_expect_msgbox 'Atención' paquete-lento \
  "El instalador 'mysql-essential-5.1.48-win32.msi' todavía se está iniciando: no mostró su ventana \"MySQL Server 5.1 - Setup Wizard\" en 45 segundos. Cuando se vea su ventana, pulse Iniciar para seguir con este paso (el instalador no se abrirá otra vez)."$'\r\n'"Proceso detenido" 70
fl_lee_controles tras-paquete-lento
cv_expect_steps "step 5 neither ticked nor passed while its installer starts" ticked=XXXXX..... bold=.....X....
cv_press_enter
mq_sigue clave 120 || cv_die "no password dialog at step 8"
cv_expect_eq "the slow installer started once" 1 \
  "$(awk '/^ok /{next} /^FAILED /{next} {s++} END {print s+0}' "$PAQ5.log" 2>/dev/null)"
cv_wait_password_dialog paso8 5
fl_clave
mq_sigue ultimo 120 || cv_die "the run did not end"
cv_wait_end run 10

mq_revisa_final
