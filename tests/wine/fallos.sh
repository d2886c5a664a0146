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
#   fl_procesos NAME          the pids of the prefix's processes running NAME
#   fl_cuenta_sql             the rows of a table on a server (the host's client)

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
fl_procesos() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep -qiF -- "$1" || continue
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/}"
  done
}
fl_ninguno() { [ -z "$(fl_procesos "$1")" ]; }

# The boxes a run may show, by their titles.
FL_CAJAS=('Errores detectados' 'Alertas detectadas' 'Atención' 'ERROR' 'Error' 'Fin')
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
      cv_msgbox_ok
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

# Answers every box for at most SECONDS, or until the "Fin" box or a box
# that stops the run ("Proceso detenido", "Proceso cancelado") has been closed: each box's title and text go, one line each, to the file LOG.
# fl_cajas SECONDS LOG
fl_cajas() {
  local hasta=$((SECONDS + $1)) log=$2
  : >"$log"
  while [ "$SECONDS" -lt "$hasta" ]; do
    if fl_caja_visible; then
      FL_N=$((FL_N + 1))
      if cv_wait_msgbox "$FL_CAJA" "caja-$FL_N" 5; then
        printf '%s: %s\n' "$FL_CAJA" "$(cv_msgbox_text | tr '\r\n' '  ')" >>"$log"
        cv_log "box \"$FL_CAJA\": $(cv_msgbox_text | tr '\r\n' '  ')"
        cv_screenshot "caja-$FL_N" "$CV_MSGBOX" || true
        cv_msgbox_ok
        cv_wait_until 5 mq_ausente "$FL_CAJA" || true
        [ "$FL_CAJA" != Fin ] || return 0
        # A box that stops the run is its last.
        ! grep -qE 'Proceso (detenido|cancelado)' <<<"$(cv_msgbox_text)" || return 0
      fi
    fi
    sleep 0.2
  done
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

# The whole automatic run of the server machine up to root's password dialog
# at step 8 (the first half of mq_corre_servidor): "&Iniciar", steps 0 to 4,
# the restart, the program back by itself, "&Iniciar" again.
fl_corre_hasta_clave() {
  cv_start_shown
  MQ_ANTES=$(mq_otros_programas)
  cv_press_enter
  mq_hasta_reinicio 120
  cv_find_window 20 && cv_wait_until 5 mq_busca_programa || cv_die "the program did not come back after the restart"
  cv_wait_first_activation
  cv_press_enter
  mq_sigue clave 120 || cv_die "no password dialog at step 8"
  cv_wait_password_dialog paso8 5
}
# Root's password, typed twice into the dialog, and Enter.
fl_clave() {
  cv_dialog_type "$MQ_CLAVE"
  cv_dialog_key Tab
  cv_dialog_type "$MQ_CLAVE"
  cv_dialog_key Return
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
