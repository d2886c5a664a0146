# What the fault scenarios (scenarios/fallo-*.sh) share: sourced after lib.sh
# and maquina.sh.
#
#   fl_maquina                the scenario's start: the server machine (mq_maquina_servidor)
#                             in a prefix whose stand-ins stop where fl_arma says
#   fl_pausas                 before cv_begin: the stand-ins' stops in C:\standins\pedidos
#   fl_arma POINT             the next dump or restore that reaches POINT stops there
#   fl_espera_pausa POINT S   waits (at most S seconds) until one stopped there
#   fl_suelta POINT           lets it go on
#   fl_espera S WHAT cmd...   waits for a command to succeed, failing on any box
#                             the program shows meanwhile or on its end
#   fl_mata WHAT              ends the program's Windows process (as Task Manager's
#                             "End task" does: nothing else of the machine), and waits for it
#   fl_arranca K              starts the program again, its window showing steps
#                             0..K-1 done and K current
#   fl_cajas S LOG            answers every box for S seconds, or until the "Fin" box
#   fl_siguiente S            waits for the next box or root's password dialog
#   fl_espera_caja TITLE WHAT S FRAGMENT...
#                             the next box must be TITLE saying each FRAGMENT
#   fl_procesos NAME          the pids of the prefix's processes running NAME
#   fl_cuenta_sql             the rows of a table on a server (the host's client)
#   fl_corre_hasta_reinicio   the automatic run up to the restart, the program back
#   fl_verificado_sin_servidor_viejo
#                             the machine run up to the restart and closed, its verified
#                             dump and counts kept in $CV_OUT
#   fl_manual_tras_reinicio   then the program started again in manual mode
#   fl_restauracion_rota P    the run up to step 8, its restore broken off at P
#   fl_foto_nuevo FILE        the new server's databases, tables, rows and bytes
#   fl_pulsa_sin_cambios WHAT ok|no FRAGMENT...
#                             a press at step 8 that changes nothing: its box
#                             "Atención" answered, the new server as it was

# The stand-ins (mysqldump.exe, mysql.exe) stop where a file of this folder
# says (see tests/wine/standins/OdbcSuplente.h, Pausa). Before cv_begin, so
# that every process of the prefix has it, the program started by the boot
# among them.
fl_pausas() {
  export CALVERIN_PAUSAS='C:\standins\pedidos'
}

# The scenario's start: the server machine, with the stand-ins' stops.
fl_maquina() {
  mq_carpetas "$CALVERIN_WINE_DIR/scenarios/$CV_NAME"
  fl_pausas
  cv_begin
  mq_maquina_servidor
}
fl_arma() { mkdir -p "$MQ_PEDIDOS"; : >"$MQ_PEDIDOS/pausa-$1"; }
fl_en_pausa() { [ -f "$MQ_PEDIDOS/en-pausa-$1" ]; }
fl_espera_pausa() { fl_espera "$2" "a stand-in stopped at $1" fl_en_pausa "$1"; }
fl_suelta() { rm -f "$MQ_PEDIDOS/en-pausa-$1" "$MQ_PEDIDOS/pausa-$1"; }

# The pids of the prefix's processes whose command line holds NAME (a
# fixed text, no case).
fl_procesos() { mq_procesos ' ' "$1"; }
fl_ninguno() { [ -z "$(fl_procesos "$1")" ]; }

# The boxes a run may show, by their titles.
FL_CAJAS=('Errores detectados' 'Alertas detectadas' 'Atención' 'Valores que cambiarán' 'ERROR' 'Error' 'Fin')
fl_caja_visible() {
  local t
  for t in "${FL_CAJAS[@]}"; do
    if mq_visible "$t"; then
      FL_CAJA=$t
      return 0
    fi
  done
  return 1
}

# Waits for a command to succeed, at most SECONDS; a box that shows meanwhile
# fails the scenario (its text is shown, OK closes it), and so does the
# program's end. fl_espera SECONDS WHAT command...
FL_N=0
fl_espera() {
  local t=$1 que=$2 hasta
  shift 2
  hasta=$((SECONDS + t))
  while [ "$SECONDS" -lt "$hasta" ]; do
    "$@" && return 0
    if fl_caja_visible; then
      FL_N=$((FL_N + 1))
      cv_wait_msgbox "$FL_CAJA" "inesperada-$FL_N" 5 || true
      cv_fail "a box \"$FL_CAJA\" while waiting for: $que" "$(cv_msgbox_text)"
      cv_msgbox_close
      return 1
    fi
    if [ -n "$CV_PID" ] && ! cv_alive; then
      cv_fail "the program ended while waiting for: $que"
      return 1
    fi
    sleep 0.2
  done
  "$@" && return 0
  cv_fail "not within $t s: $que"
  return 1
}

# Ends the program's Windows process (every process of the prefix that runs
# C:\Calverin\Calverin.exe: Wine runs it in the launcher's own process), as
# End Task does; what it started goes on. fl_mata WHAT
fl_mata() {
  local p pids
  pids=$(mq_otros_programas)
  [ -n "$pids" ] || cv_die "no program to end ($1)"
  # (a launcher of ours is no job of the shell's any more: no "Killed" line)
  if [ -n "$CV_PID" ] && jobs -p | grep -qx "$CV_PID"; then disown "$CV_PID" 2>/dev/null || true; fi
  for p in $pids; do kill -KILL "$p" 2>/dev/null || true; done
  cv_wait_until 10 eval '[ -z "$(mq_otros_programas)" ]' || cv_die "the program did not end ($1)"
  CV_PID=""
  CV_WIN=""
  cv_wait_until 10 mq_ausente "$CV_CAPTION" || cv_fail "the window stayed after the program was ended ($1)"
  cv_log "program ended by force: $1"
}

# Starts the program again as the user does after such an end, and checks
# that it shows what it resumes: fl_arranca K (at step 9 the program shows
# the last box ticked as well, as at every start from there)
fl_arranca() {
  local k=$1 t="" b="" i
  cv_start_shown
  for i in 0 1 2 3 4 5 6 7 8 9; do
    if [ "$i" -lt "$k" ] || [ "$i$k" = 99 ]; then t+=X; else t+=.; fi
    if [ "$i" = "$k" ]; then b+=X; else b+=.; fi
  done
  fl_lee_controles "de-nuevo-$k"
  cv_expect_steps "started again after the end in step $k: steps before it done, it current" "ticked=$t" "bold=$b"
  cv_expect_eq "step $k: the step saved is still $k" "$k" "$(v=$(cv_ini_get Programa 'Proceso actual'); echo "${v:-0}")"
  cv_expect_eq "step $k: still in automatic mode" S "$(v=$(cv_ini_get Programa 'Proceso automático'); echo "${v:-S}")"
}

# Answers every box for at most SECONDS, or until the program ends, or the
# "Fin" box or a box that stops the run ("Proceso detenido", "Proceso
# cancelado") has been closed: OK, or No to a box that asks Yes or No, Esc to
# root's password dialog. Each box's title (with " (No)" after it for those)
# and text go, one line each, to the file LOG.
# fl_cajas SECONDS LOG
fl_cajas() {
  local hasta=$((SECONDS + $1)) log=$2
  : >"$log"
  while [ "$SECONDS" -lt "$hasta" ]; do
    if mq_visible 'Contraseña de root' && cv_wait_password_dialog "caja-$FL_N" 2; then
      # Root's password is not given here: Esc, as a user who has none.
      printf 'Contraseña de root: (Esc)\n' >>"$log"
      cv_log "root's password dialog: Esc"
      cv_dialog_key Escape
      cv_wait_until 5 mq_ausente 'Contraseña de root' || true
    fi
    if fl_caja_visible; then
      FL_N=$((FL_N + 1))
      if cv_wait_msgbox "$FL_CAJA" "caja-$FL_N" 5; then
        # (a box that asks Yes or No is answered No, and says so)
        local como=""
        [ "$(cv_msgbox_buttons)" != "6 7" ] || como=" (No)"
        printf '%s%s: %s\n' "$FL_CAJA" "$como" "$(cv_msgbox_text | tr '\r\n' '  ')" >>"$log"
        cv_log "box \"$FL_CAJA\"$como: $(cv_msgbox_text | tr '\r\n' '  ')"
        cv_screenshot "caja-$FL_N" "$CV_MSGBOX" || true
        cv_msgbox_close
        cv_wait_until 5 mq_ausente "$FL_CAJA" || true
        [ "$FL_CAJA" != Fin ] || return 0
        # A box that stops the run is its last.
        ! grep -qE 'Proceso (detenido|cancelado)' <<<"$(cv_msgbox_text)" || return 0
      fi
    fi
    # (nothing more comes from a program that has ended)
    if [ -n "$CV_PID" ] && ! cv_alive; then return 0; fi
    sleep 0.2
  done
}

# Waits (at most SECONDS) for the next box of FL_CAJAS or root's password
# dialog and reads it: FL_CAJA is the box's title (cv_wait_msgbox has read
# it), or "Contraseña de root" (CV_DLG). 1 when nothing came, or the program
# ended first.  fl_siguiente SECONDS
fl_siguiente() {
  local hasta=$((SECONDS + $1))
  FL_CAJA=""
  while [ "$SECONDS" -lt "$hasta" ]; do
    if fl_caja_visible; then
      FL_N=$((FL_N + 1))
      cv_wait_msgbox "$FL_CAJA" "caja-$FL_N" 5 && return 0
    elif mq_visible 'Contraseña de root'; then
      FL_CAJA='Contraseña de root'
      cv_wait_password_dialog "caja-$FL_N" 5 && return 0
    fi
    cv_alive || return 1
    sleep 0.2
  done
  return 1
}

# The next box the run shows must be the box TITLE, its text holding each
# FRAGMENT: then it passes and the box stays open for the scenario to answer.
# Anything else fails: what came is shown, answered as fl_cajas does, and so
# is what follows it (logged and kept in $CV_OUT/cajas-WHAT.txt), so that
# the log tells what the run did instead.
#   fl_espera_caja TITLE WHAT SECONDS FRAGMENT...
fl_espera_caja() {
  local titulo=$1 que=$2 t=$3 texto="" f falta=""
  shift 3
  if ! fl_siguiente "$t"; then
    cv_fail "$que: a box \"$titulo\" that says: $*" \
      "came: nothing within $t s$(cv_alive || echo ', and the program ended')"
    return 1
  fi
  [ "$FL_CAJA" = 'Contraseña de root' ] || texto=$(cv_msgbox_text)
  for f in "$@"; do
    [[ $texto == *"$f"* ]] || falta+="${falta:+, }[$f]"
  done
  if [ "$FL_CAJA" = "$titulo" ] && [ -z "$falta" ]; then
    cv_pass "$que: a box \"$titulo\" that says: $*"
    cv_screenshot "$que" "$CV_MSGBOX" || true
    return 0
  fi
  cv_fail "$que: a box \"$titulo\" that says: $*" "came: \"$FL_CAJA\" [$(cv_visible "$texto")]" \
    "${falta:+missing: $falta}"
  if [ "$FL_CAJA" = 'Contraseña de root' ]; then
    cv_screenshot "$que" "$CV_DLG" || true
    cv_log "root's password dialog: Esc"
    cv_dialog_key Escape
    cv_wait_until 5 mq_ausente 'Contraseña de root' || true
  else
    cv_screenshot "$que" "$CV_MSGBOX" || true
    cv_msgbox_close
    cv_wait_until 5 mq_ausente "$FL_CAJA" || true
    # A box that ends the run is the last.
    if [ "$FL_CAJA" = Fin ] || grep -qE 'Proceso (detenido|cancelado)' <<<"$texto"; then
      : >"$CV_OUT/cajas-$que.txt"
      return 1
    fi
  fi
  fl_cajas 120 "$CV_OUT/cajas-$que.txt"
  cv_log "$que: what the run did then: $(tr '\n' ' ' <"$CV_OUT/cajas-$que.txt")"
  return 1
}

# The new server as it stands: its databases, and each table's rows and their
# bytes (mq_cifras).  fl_foto_nuevo FILE
fl_foto_nuevo() {
  { mq_sql "$MQ_NUEVO" -e 'SHOW DATABASES'; mq_cifras "$MQ_NUEVO"; } >"$1" 2>&1
}

# The rows of a table on the server of FOLDER: fl_cuenta_sql FOLDER db.table
fl_cuenta_sql() { mq_sql "$1" -e "SELECT COUNT(*) FROM $2" 2>&1; }

# The prefix's Windows processes, one line each (for the log).
fl_ps() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    printf '    %s %s\n' "${p#/proc/}" "$(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)"
  done
}

# The automatic run of the server machine from its first start up to the
# restart: "&Iniciar", steps 0 to 4, the restart, the program back by itself
# (step 5 current).
fl_corre_hasta_reinicio() {
  cv_start_shown
  MQ_ANTES=$(mq_otros_programas)
  cv_press_enter
  mq_hasta_reinicio 120
  cv_find_window 20 && cv_wait_until 5 mq_busca_programa || cv_die "the program did not come back after the restart"
  cv_wait_first_activation
}

# The server machine made and run up to the restart (steps 0 to 4 done: the
# dump verified, the old server uninstalled and stopped), the program then
# closed; the verified dump and its counts kept in $CV_OUT (verificado.sql,
# verificado-filas.txt) to be compared with what the program leaves later.
fl_verificado_sin_servidor_viejo() {
  fl_maquina
  fl_corre_hasta_reinicio
  cv_close
  cv_wait_exit 15 || fl_mata "the program that did not close"
  cp "$CV_DIR/RespaldoQMV.sql" "$CV_OUT/verificado.sql"
  cp "$CV_DIR/Filas del respaldo.txt" "$CV_OUT/verificado-filas.txt"
}

# The program started again after that in manual mode (the settings file's
# "Proceso automático" N): steps 0 to 4 ticked as done, every box enabled.
fl_manual_tras_reinicio() {
  local ini
  ini=$(cv_read_ini | tr -d '\r' | sed 's/^Proceso automático=.*/Proceso automático=N/')
  printf '%s\n' "$ini" | cv_write_ini
  cv_start_shown
  cv_read_controls manual
  cv_expect_steps "manual mode after the restart: steps 0-4 ticked, every box enabled" \
    ticked=XXXXX..... boxes=XXXXXXXXXX
}

# The whole automatic run of the server machine up to root's password dialog
# at step 8 (the first half of mq_corre_servidor): up to the restart, then
# "&Iniciar" again.
fl_corre_hasta_clave() {
  fl_corre_hasta_reinicio
  cv_press_enter
  mq_sigue clave 120 || cv_die "no password dialog at step 8"
  cv_wait_password_dialog paso8 5
}
# Root's password, typed twice into the dialog, and Enter; the dialog gone
# (what shows next is no longer taken for it).
fl_clave() {
  cv_dialog_type "$MQ_CLAVE"
  cv_dialog_key Tab
  cv_dialog_type "$MQ_CLAVE"
  cv_dialog_key Return
  cv_wait_gone 'Contraseña de root' || cv_fail "root's password dialog stayed after Enter"
}

# The old server started again on its data (as it was stopped: its data
# folder, port and socket), as an administrator starts the service again.
fl_rearranca_viejo() {
  local d=$MQ_VIEJO
  setsid mariadbd --no-defaults --user=root --datadir="$d/datos" --socket="$d/mysqld.sock" \
    --pid-file="$d/mysqld.pid" --port="$MQ_PUERTO" --bind-address=127.0.0.1 --lower-case-table-names=1 \
    --skip-name-resolve --log-error="$d/mysqld.log" </dev/null >/dev/null 2>&1 &
  cv_wait_until 30 mq_responde || cv_die "the old server did not start again"
  echo "$MQ_PUERTO" >"$d/puerto"
  cv_log "old server started again on 127.0.0.1:$MQ_PUERTO"
}

# A session of our own holds a table of the old server locked: the
# verification's count of it waits (fl_cuenta_espera) until fl_quita_candado.
FL_CANDADO_PID=""
fl_candado() { # [db.table]
  mq_sql "$MQ_VIEJO" -e "LOCK TABLES ${1:-datos1.clientes} WRITE; SELECT SLEEP(600);" >/dev/null 2>&1 &
  FL_CANDADO_PID=$!
  fl_espera 20 "the lock on ${1:-datos1.clientes}" eval \
    '[ "$(mq_sql "$MQ_VIEJO" -e "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO = '"'"'SELECT SLEEP(600)'"'"'")" = 1 ]'
}
fl_quita_candado() {
  [ -n "$FL_CANDADO_PID" ] || return 0
  mq_sql "$MQ_VIEJO" -e "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO = 'SELECT SLEEP(600)'" 2>/dev/null |
    while read -r id; do mq_sql "$MQ_VIEJO" -e "KILL $id" 2>/dev/null || true; done || true
  kill "$FL_CANDADO_PID" 2>/dev/null || true
  wait "$FL_CANDADO_PID" 2>/dev/null || true
  FL_CANDADO_PID=""
}
fl_cuenta_espera() {
  [ "$(mq_sql "$MQ_VIEJO" -e "SELECT COUNT(*) FROM information_schema.PROCESSLIST
       WHERE INFO LIKE '%clientes%' AND STATE LIKE '%lock%' AND INFO NOT LIKE '%PROCESSLIST%'" 2>/dev/null)" = 1 ]
}

# Reads the window's controls (cv_read_controls), again while a tick does
# not read ("marca=?": the program was not answering yet, just after a box),
# at most 10 s.
fl_lee_controles() {
  local i
  for i in $(seq 20); do
    cv_read_controls "$1"
    grep -q 'marca=?' "$CV_CONTROLS" || return 0
    sleep 0.5
  done
}

# The restore of step 8 broken off: the run up to root's password dialog,
# the password, the restore held where the stand-in stops at POINT (before
# a database "restaura-<database>", before a table
# "restaura-<database>.<table>"), then the program ended by force (as End
# Task does) and the restore script and its client too (as the user closing
# its console, or a power cut, would). The settings file still says a restore
# of the program's own is under way.  fl_restauracion_rota POINT
fl_restauracion_rota() {
  local p
  fl_corre_hasta_clave
  fl_arma "$1"
  fl_clave
  fl_espera_pausa "$1" 60 || cv_die "the restore did not reach $1"
  fl_mata "step 8, the restore held at $1"
  for p in $(fl_procesos 'MySQL Server 5.1\Bin\mysql') $(fl_procesos 'restaura.bat'); do
    kill -KILL "$p" 2>/dev/null || true
  done
  cv_wait_until 10 fl_ninguno 'MySQL Server 5.1\Bin\mysql' || cv_die "the restore's client did not end"
  cv_wait_until 10 fl_ninguno 'restaura.bat' || cv_die "the restore script did not end"
  fl_suelta "$1"
  cv_log "the restore broken off at $1"
  cv_expect_eq "the restore broken off: the settings still say it is under way" S \
    "$(cv_ini_get Programa 'Restauración en curso')"
}

# A press of "&Iniciar" at step 8, a restore of the program's own under way,
# that must change nothing: the box "Atención" it shows, its text holding
# each FRAGMENT, is answered OK (ok) or, as a box that asks Yes or No with
# No its default, No (no); no other box follows; the new server holds the
# same databases, tables, rows and bytes before and after; step 8 is still
# the current step, the restore still under way.
#   fl_pulsa_sin_cambios WHAT ok|no FRAGMENT...
fl_pulsa_sin_cambios() {
  local que=$1 respuesta=$2
  shift 2
  fl_foto_nuevo "$CV_OUT/nuevo-antes-$que.txt"
  cv_press_enter
  if fl_espera_caja 'Atención' "$que" 60 "$@"; then
    if [ "$respuesta" = no ]; then cv_msgbox_no "$que" "$@" || true; else cv_msgbox_ok; fi
    cv_wait_gone 'Atención'
    fl_cajas 3 "$CV_OUT/cajas-$que.txt"
    cv_expect_eq "$que: no other box after it" "" "$(cat "$CV_OUT/cajas-$que.txt")"
  fi
  fl_foto_nuevo "$CV_OUT/nuevo-despues-$que.txt"
  cv_expect_eq "$que: nothing dropped or restored on the new server (databases, tables, rows, bytes)" \
    "$(cat "$CV_OUT/nuevo-antes-$que.txt")" "$(cat "$CV_OUT/nuevo-despues-$que.txt")"
  cv_expect_true "$que: no restore running" fl_ninguno 'MySQL Server 5.1\Bin\mysql'
  cv_alive || { cv_fail "$que: the program ended"; return 1; }
  fl_lee_controles "$que"
  cv_expect_steps "$que: step 8 still current, not done" ticked=XXXXXXXX.. bold=........X.
  cv_expect_eq "$que: the settings still say the restore is under way" S \
    "$(cv_ini_get Programa 'Restauración en curso')"
}
