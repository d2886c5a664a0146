#!/usr/bin/env bash
# The benchmark of the verification and the copies: how fast the dump is
# verified and a large file copied, against the tools that only read or copy.
#
#   bench/run.sh [--nativo] [MB]   (default 1024: a dump of about 1 GB)
#
# With --nativo only the native parts, (a) to (c'), are built and run,
# and Wine is not needed: a minute or two instead of several.
#
# Installs what it needs (as the test command does), builds the preset bench
# (native, optimised) and Calverin.exe (preset windows), generates a dump in
# the old dump program's form (40 databases of 50 tables; one-row and
# extended INSERT lines of a few MB; a few tables left out; names that end
# other names), and then times, in this one run, with the page cache warm:
#   (a) the verification's core natively: one reading of the dump (the
#       index of its lines and the rows of every table) and every search of
#       a verification;
#   (b) one `grep -ci 'create database'` over the same file;
#   (c) the literal reading (every database from the dump's first line, line
#       by line, and the rows in a reading of their own), natively, on a
#       tenth of the size; it must answer as (a) does on that file;
#   (a') and (b'): (a) and (b) over a dump of the same size whose data holds
#       the word "create" (GeneraRespaldo --bitacora: the tables of movements
#       keep statements an application logged, "create database" in every
#       extended INSERT line of theirs); (c') the literal reading on a
#       hundredth of that dump, which must answer as (a') does on that file;
#   (d) Calverin.exe under Wine against a real MariaDB server holding the
#       same databases and tables, loaded with the dump's rows (MyISAM, as
#       the old server keeps them): step 1 alone, manual mode, from the press
#       of "&Iniciar" to the verdict box;
#   (e) the copy of step 9 (CopiaArchivo) of one file of the dump's size,
#       in-process under Wine (CopiaArchivoBench.exe, over the real adapters),
#       against `cp` of the same file followed by `sync` of the copy (an fsync
#       of that file: CopiaArchivo too has the file on the disk before it puts
#       it in the destination's place, so both times end with the bytes on
#       the disk). Copy and cp take turns, CALVERIN_BENCH_RONDAS rounds (default
#       8, an even number: which goes first alternates, and on a busy machine
#       the second of a round is the slower), each onto a new file in the same
#       folder with nothing of the turn before still on its way to the disk;
#       e/cp is the median over the rounds of cp's time over the copy's in the
#       same round: the copy's throughput against cp's.
#   (e') step 9 alone in Calverin.exe under Wine, once, from the press to
#       "Proceso terminado", copying that file: the whole step, for the record.
#   (f) the values' proof of step 1 on the server's side: the digest of every
#       table of the dump taken from that server (DigestoServidorBench.exe,
#       in-process under Wine over the real adapters: each table streamed
#       through odbc32 and the MariaDB ODBC driver), timed by the program,
#       each digest compared with the dump's; beside it
#   (g) one native `mariadb -e 'SELECT * FROM ...'` of every table of the
#       server to /dev/null: the cost of reading the data from the server once.
#       f and g take turns, three rounds: the best of each.
#   (h) one table of about the dump's size with an integer primary key,
#       made on that server, its digest taken alone as step 1 takes it (in
#       chunks; DigestoServidorBench.exe --tabla): the time and the program's
#       peak memory (target: under 64 MB whatever the table's size); (h') the
#       same rows in a table without a key (chunks by LIMIT offset, whose time
#       grows with the square of the table's size), whose digest must be the
#       same.
# It prints each time, the peak memory of each, and the ratios a/b, c/a (per
# GB), a'/b', d/b, e/cp and f/g (target: f at most 2 g + a). Times are the best of three for (a), (b), (a')
# and (b').
# Everything it starts is stopped at its end. Work files: build/bench/run/.
set -eEuo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Wine runs without address randomisation: the script starts itself again
# that way, now rather than half-way (wine-env.sh).
. "$root/tests/wine/wine-env.sh"
wine_without_aslr "$0" "$@"
cd "$root"
nativo=0
if [ "${1:-}" = --nativo ]; then nativo=1; shift; fi
megas=${1:-1024}
. scripts/lib-install.sh
calverin_install_packages >/dev/null

mkdir -p build/logs
if [ "$nativo" = 1 ]; then
  echo "== building (preset bench)"
  { cmake --preset bench && cmake --build --preset bench; } \
    >build/logs/bench-build.log 2>&1 || { tail -n 30 build/logs/bench-build.log; exit 1; }
else
  echo "== building (presets bench and windows)"
  { cmake --preset bench && cmake --build --preset bench &&
    cmake --preset windows && cmake --build --preset windows --target Calverin leecontroles CopiaArchivoBench \
      DigestoServidorBench; } \
    >build/logs/bench-build.log 2>&1 || { tail -n 30 build/logs/bench-build.log; exit 1; }
fi

run=$root/build/bench/run
mkdir -p "$run"
gen=$root/build/bench/GeneraRespaldo
nucleo=$root/build/bench/NucleoVerificacion
dump=$run/RespaldoQMV.sql
decimo=$run/decimo.sql
bitacora=$run/bitacora.sql
centesimo=$run/bitacora-centesimo.sql
echo "== generating a dump of $megas MB and one of a tenth; one whose data holds 'create', and one of a hundredth"
"$gen" --megas "$megas" >"$dump"
"$gen" --megas $((megas / 10)) >"$decimo"
"$gen" --bitacora --megas "$megas" >"$bitacora"
"$gen" --bitacora --megas $(((megas + 99) / 100)) >"$centesimo"
"$gen" --nombres >"$run/nombres.txt"
"$gen" --esquema >"$run/esquema.sql"
bytes=$(stat -c %s "$dump")
bytes10=$(stat -c %s "$decimo")
cat "$dump" "$decimo" >/dev/null  # the page cache warm

# Best of three: "seconds peak-KB" of a command (its output to a file).
medir() { # out-file command...
  local out=$1 best="" t m; shift
  for _ in 1 2 3; do
    read -r t m < <( { /usr/bin/time -f '%e %M' "$@" >"$out"; } 2>&1 | tail -n1)
    if [ -z "$best" ] || awk -v a="$t" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then best="$t $m"; fi
  done
  echo "$best"
}

echo "== (a) the core, (b) grep, (c) the literal reading on a tenth"
read -r ta ma < <(medir "$run/a.txt" "$nucleo" "$dump" "$run/nombres.txt")
read -r tb mb < <(medir "$run/b.txt" grep -ci 'create database' "$dump")
# (a+) the same reading as the verification makes it, with the digests of every table's values.
read -r tad mad < <(medir "$run/a-digestos.txt" "$nucleo" --digestos "$dump" "$run/nombres.txt")
read -r tc mc < <( { /usr/bin/time -f '%e %M' "$nucleo" --literal "$decimo" "$run/nombres.txt" >"$run/c.txt"; } 2>&1 | tail -n1)
"$nucleo" "$decimo" "$run/nombres.txt" >"$run/a10.txt"
if [ "$(grep -E '^(answers|rows)' "$run/a10.txt")" != "$(grep -E '^(answers|rows)' "$run/c.txt")" ]; then
  echo "FAILED: the one reading and the literal reading answer differently on $decimo"
  exit 1
fi
echo "== (a') the core and (b') grep over the dump whose data holds 'create', (c') the literal reading on a hundredth"
cat "$bitacora" >/dev/null
read -r tab mab < <(medir "$run/a-bitacora.txt" "$nucleo" "$bitacora" "$run/nombres.txt")
read -r tbb mbb < <(medir "$run/b-bitacora.txt" grep -ci 'create database' "$bitacora")
"$nucleo" --literal "$centesimo" "$run/nombres.txt" >"$run/c-bitacora.txt"
"$nucleo" "$centesimo" "$run/nombres.txt" >"$run/a100-bitacora.txt"
if [ "$(grep -E '^(answers|rows)' "$run/a100-bitacora.txt")" != "$(grep -E '^(answers|rows)' "$run/c-bitacora.txt")" ]; then
  echo "FAILED: the one reading and the literal reading answer differently on $centesimo"
  exit 1
fi
rm -f "$bitacora"  # (its room, for the copies under Wine)
gb=$(awk -v b="$bytes" 'BEGIN { print b / 1073741824 }')
gb10=$(awk -v b="$bytes10" 'BEGIN { print b / 1073741824 }')
# The native parts' lines of the summary.
cabecera_resumen() {
  echo
  echo "======== Benchmark: a dump of $(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1048576 }') MB, $(grep '^lines' "$run/a.txt" | cut -d' ' -f2) lines, $(grep '^rows' "$run/a.txt" | cut -d' ' -f2) rows ========"
  printf '%-58s %9s %12s\n' "measure" "seconds" "peak memory"
}
resumen_nativo() {
  printf '%-58s %9s %9s MB\n' "(a) core: one reading, rows + every search (native)" "$ta" "$((ma / 1024))"
  printf '%-58s %9s %9s MB\n' "(a+) core with the digests of every table's values" "$tad" "$((mad / 1024))"
  printf '%-58s %9s %9s MB\n' "(b) grep -ci 'create database'" "$tb" "$((mb / 1024))"
  printf '%-58s %9s %9s MB\n' "(c) literal reading, on a tenth ($(awk -v b="$bytes10" 'BEGIN { printf "%.0f", b / 1048576 }') MB)" "$tc" "$((mc / 1024))"
  printf '%-58s %9s %9s MB\n' "(a') core, over a dump whose data holds 'create'" "$tab" "$((mab / 1024))"
  printf '%-58s %9s %9s MB\n' "(b') grep -ci 'create database' over that dump" "$tbb" "$((mbb / 1024))"
}
cocientes_nativos() {
  awk -v ta="$ta" -v tad="$tad" -v tb="$tb" -v tc="$tc" -v gb="$gb" -v gb10="$gb10" -v tab="$tab" -v tbb="$tbb" -v q="'" 'BEGIN {
    printf "a/b          %6.2f   (target: at most 2, the rows of every table counted too)\n", ta / tb
    printf "a+/b         %6.2f   (the reading with the values%s digests, as step 1 makes it; no target)\n", tad / tb, q
    printf "a%s/b%s        %6.2f   (the same over the dump whose data holds %screate%s; target: under 1)\n", q, q, tab / tbb, q, q
    printf "c/a per GB   %6.0f   (target: at least 100)\n", (tc / gb10) / (ta / gb)
  }'
}
if [ "$nativo" = 1 ]; then
  cabecera_resumen
  resumen_nativo
  echo
  cocientes_nativos
  exit 0
fi

# --- Under Wine ---------------------------------------------------------------------------------
echo "== (d) and (e): Calverin.exe and the copy under Wine"
export CALVERIN_WINE_DIR=$run/wine CALVERIN_EXE=$root/build/windows/Calverin.exe
export CALVERIN_STANDINS_DIR=$root/build/windows/standins
CV_NAME=bench
. "$root/tests/wine/lib.sh"
CV_OUT=$run/logs
rm -rf "$CV_OUT"
mkdir -p "$CV_OUT"
srv=$run/mariadb
copias=()
fin() {
  local s=$?
  set +e
  cv_stop_prefix
  cv_stop_xvfb
  "$root/tests/wine/mariadb-stop.sh" "$srv" >/dev/null 2>&1
  rm -f "${copias[@]}"
  [ "$s" -eq 0 ] || echo "FAILED (status $s); logs in $CV_OUT"
  exit "$s"
}
trap fin EXIT
"$root/tests/wine/make-template.sh" "$CALVERIN_WINE_DIR/template" >"$CV_OUT/template.log" 2>&1
"$root/tests/wine/mariadb-start.sh" "$srv" >"$CV_OUT/mariadb.log" 2>&1
export ODBCSYSINI=$srv
mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot <"$run/esquema.sql"
# The dump's rows, as the old server would hold them: its statements as they
# are (the CREATE TABLE lines, already run, fail and are passed over), text
# in latin1 bytes, backslashes read by the server alone (--binary-mode).
echo "== loading the server with the dump's rows"
sed 's/^) TYPE=MyISAM;$/) ENGINE=MyISAM;/' "$dump" |
  mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot --default-character-set=latin1 --binary-mode --force \
    >"$CV_OUT/carga.log" 2>&1 || true
if grep -a '^ERROR' "$CV_OUT/carga.log" | grep -av '^ERROR 1050 ' | head -n 3 | grep -q .; then
  grep -a '^ERROR' "$CV_OUT/carga.log" | grep -av '^ERROR 1050 ' | head -n 3
  echo "FAILED: the dump's rows could not all be loaded ($CV_OUT/carga.log)"
  exit 1
fi
cv_start_xvfb
cv_make_prefix "$run/wine/prefix"
cv_install 'C:\Calverin'
cv_ini_servidor_manual "$(cat "$srv/puerto")"
ln -sf "$dump" "$CV_DIR/RespaldoQMV.sql"

# The peak memory of the running program, in KB.
pico() { local p; p=$(pgrep -f 'Calverin\.exe' | head -n1); awk '/VmHWM/ { print $2 }' /proc/"$p"/status 2>/dev/null || echo 0; }
# Presses "&Iniciar" with one step box ticked and times the run up to the box
# with that title: sets T (seconds) and M (the program's peak memory, KB).
paso() { # step box-title
  cv_start_shown
  cv_click_step_box "$1"
  local t0 t1
  t0=${EPOCHREALTIME/[.,]/}
  cv_press_enter
  # The moment the box appears (reading its controls takes a while more).
  local re
  re=$(cv_regex "$2")
  until xdotool search --onlyvisible --name "$re" >/dev/null 2>&1; do
    cv_alive || cv_die "the program ended without the box \"$2\" after step $1"
    sleep 0.02
  done
  t1=${EPOCHREALTIME/[.,]/}
  M=$(pico)
  cv_wait_msgbox "$2" "paso$1" 60 || cv_die "no box \"$2\" after step $1"
  T=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')
  cv_msgbox_ok
  cv_close
  cv_wait_exit 30 || true
}
paso 1 'Errores detectados'
td=$T md=$M
cp "$CV_DIR/Errores del respaldo.txt" "$run/reporte.txt" 2>/dev/null || true

# (d') Step 1 once more, its status label read about once a second: how far
# the first "quedan unos N min" was from the time the step really took after
# it (the press to the verdict box).
estimacion() {
  cv_start_shown
  cv_click_step_box 1
  local t0 ahora linea primera="" tq="" re
  re=$(cv_regex 'Errores detectados')
  t0=${EPOCHREALTIME/[.,]/}
  cv_press_enter
  : >"$run/etiquetas.txt"
  until xdotool search --onlyvisible --name "$re" >/dev/null 2>&1; do
    cv_alive || cv_die "the program ended without its verdict (d')"
    if cv_wine "$CALVERIN_STANDINS_DIR/leecontroles.exe" --utf8 --espera 1 >"$CV_OUT/controls-estimacion.txt" 2>/dev/null; then
      ahora=${EPOCHREALTIME/[.,]/}
      CV_CONTROLS="$CV_OUT/controls-estimacion.txt"
      linea=$(cv_ctl_text "$CV_LABEL1" | tr '\r\n' '  ')
      printf '%s\t%s\n' "$(awk -v a="$t0" -v b="$ahora" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')" "$linea" >>"$run/etiquetas.txt"
      if [ -z "$primera" ] && [[ $linea == *"quedan unos "* ]]; then
        primera=$(sed -E 's/.*(quedan unos [0-9]+ min).*/\1/' <<<"$linea")
        tq=$(awk -v a="$t0" -v b="$ahora" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
      fi
    fi
    sleep 0.5
  done
  ahora=${EPOCHREALTIME/[.,]/}
  te=$(awk -v a="$t0" -v b="$ahora" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
  cv_wait_msgbox 'Errores detectados' estimacion 60 || true
  cv_msgbox_ok
  cv_close
  cv_wait_exit 30 || true
  if [ -n "$primera" ]; then
    estimado="step 1: the first \"$primera\" at ${tq} s; the step ended at ${te} s, $(awk -v a="$tq" -v b="$te" 'BEGIN { printf "%.1f", b - a }') s after it"
  else
    estimado="step 1: no time left shown before its end at ${te} s (it shows after 3 s of work)"
  fi
}
estimacion

# (e): one file of the dump's size in a report folder of the old data folder.
viejo=$(cv_unix_path 'C:\mysql\data\datos1\reportes')
mkdir -p "$viejo"
cp "$dump" "$viejo/grande.rpt"
cv_reg_add 'HKLM\Software\MySQL AB\MySQL Server 5.1' DataLocation REG_SZ 'C:\MySQL51\' /reg:32
cat "$viejo/grande.rpt" >/dev/null
# The copy and cp write into one folder of the new data folder, each onto a
# new file, and each starts with nothing of the turn before on its way to the
# disk.
destino=$(cv_unix_path 'C:\MySQL51\bench')
mkdir -p "$destino"
copias=("$destino/copia.rpt" "$destino/copia-cp.rpt")
limpia() { rm -f "${copias[@]}"; sync; sleep 1; }
bench_exe=$root/build/windows/CopiaArchivoBench.exe
cv_wine "$bench_exe" 'C:\no-existe' 'C:\MySQL51\bench\nada' >/dev/null 2>&1 || true  # Wine warm
# The copy's turn: sets TE (seconds, as the program timed it) and LE (its line).
turno_copia() {
  limpia
  LE=$(cv_wine "$bench_exe" 'C:\mysql\data\datos1\reportes\grande.rpt' 'C:\MySQL51\bench\copia.rpt' 2>"$CV_OUT/copia.err") ||
    { cat "$CV_OUT/copia.err"; echo "FAILED: CopiaArchivoBench.exe"; exit 1; }
  TE=$(awk '{ print $2 }' <<<"$LE")
  cmp -s "$viejo/grande.rpt" "$destino/copia.rpt" || { echo "FAILED: the copy differs from its source"; exit 1; }
}
# cp's turn: cp and an fsync of the copy; sets TC (seconds).
turno_cp() {
  limpia
  local t0 t1
  t0=${EPOCHREALTIME/[.,]/}
  cp "$viejo/grande.rpt" "$destino/copia-cp.rpt" && sync "$destino/copia-cp.rpt"
  t1=${EPOCHREALTIME/[.,]/}
  TC=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e6 }')
}
rondas=${CALVERIN_BENCH_RONDAS:-8}
rondas=$((rondas + rondas % 2))  # each of the two first as often
: >"$run/e.txt"
for ((r = 1; r <= rondas; r++)); do
  if ((r % 2)); then turno_copia; turno_cp; else turno_cp; turno_copia; fi
  echo "round $r: cp+fsync $TC s, copy $TE s, ratio $(awk -v c="$TC" -v e="$TE" 'BEGIN { printf "%.2f", c / e }') ($LE)" |
    tee -a "$run/e.txt"
done
limpia
# Medians over the rounds: the copy's time, cp's time, and the ratio of each round.
mediana() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
te=$(sed -n 's/.* copy \([0-9.]*\) s.*/\1/p' "$run/e.txt" | mediana)
tcp=$(sed -n 's/.*cp+fsync \([0-9.]*\) s.*/\1/p' "$run/e.txt" | mediana)
re=$(sed -n 's/.* ratio \([0-9.]*\) .*/\1/p' "$run/e.txt" | mediana)

# (e'): the whole of step 9 in the program, once, onto a new file.
nuevo=$(cv_unix_path 'C:\MySQL51\data\datos1\reportes\grande.rpt')
copias+=("$nuevo")
rm -f "$nuevo"
sync
paso 9 'Fin'
te9=$T me9=$M
cmp -s "$viejo/grande.rpt" "$nuevo" || { echo "FAILED: the copy of step 9 differs from its source"; exit 1; }
rm -f "$nuevo"

# (f): the server's digest of every table of the dump, in-process under
# Wine; (g): the server's tables read once by its own client.
echo "== (f) the server's digests of every table, (g) mariadb -e 'SELECT * FROM ...' of every table"
mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot -N -B -e "SELECT CONCAT('SELECT * FROM \`', table_schema,
  '\`.\`', table_name, '\`;') FROM information_schema.tables WHERE table_schema NOT IN
  ('mysql', 'information_schema', 'performance_schema', 'sys')" >"$run/g.sql"
todas=$(cat "$run/g.sql")
# Three rounds, f and g in turn (the machine may be busy with other work): the
# best of each. f's line: "segundos S tablas N iguales I distintas D filas F
# pico_kb K" (CR LF).
tf=""
tg=""
: >"$run/f.txt"
for _ in 1 2 3; do
  LF=$(timeout 3600 wine "$root/build/windows/DigestoServidorBench.exe" 'C:\Calverin\RespaldoQMV.sql' \
    "$(cat "$srv/puerto")" </dev/null 2>"$CV_OUT/digestos.err") ||
    { head -n 20 "$CV_OUT/digestos.err"; echo "FAILED: DigestoServidorBench.exe"; exit 1; }
  LF=${LF//$'\r'/}
  echo "$LF" >>"$run/f.txt"
  distintas=$(awk '{ print $8 }' <<<"$LF")
  [ "$distintas" = 0 ] || { head -n 20 "$CV_OUT/digestos.err"; echo "FAILED: $distintas tables differ from the dump"; exit 1; }
  t=$(awk '{ print $2 }' <<<"$LF")
  if [ -z "$tf" ] || awk -v a="$t" -v b="$tf" 'BEGIN { exit !(a < b) }'; then
    tf=$t mf=$(awk '{ print $12 }' <<<"$LF") nf=$(awk '{ print $4 }' <<<"$LF")
  fi
  read -r t m < <( { /usr/bin/time -f '%e %M' mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot -N -B \
    --default-character-set=binary -e "$todas" >/dev/null; } 2>&1 | tail -n1)
  if [ -z "$tg" ] || awk -v a="$t" -v b="$tg" 'BEGIN { exit !(a < b) }'; then tg=$t mg=$m; fi
done

# (h) and (h'): one table of about the dump's size, with and without a key,
# rows of about 1 KB made by the server itself.
echo "== (h) a table of $megas MB with an integer key, (h') the same without a key"
filas_h=$((megas * 1000))
mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot -e "
  SET SESSION max_recursive_iterations = $((filas_h + 10));
  DROP DATABASE IF EXISTS bench_grande; CREATE DATABASE bench_grande; USE bench_grande;
  CREATE TABLE con_clave (id INT PRIMARY KEY, v BLOB) ENGINE=MyISAM;
  INSERT INTO con_clave WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < $filas_h)
    SELECT n, REPEAT(MD5(n), 32) FROM s;
  CREATE TABLE sin_clave (id INT, v BLOB) ENGINE=MyISAM;
  INSERT INTO sin_clave SELECT * FROM con_clave ORDER BY RAND(7);"
# A line of DigestoServidorBench.exe --tabla: "segundos S filas F pico_kb K digesto D".
una_tabla() {
  local l
  l=$(timeout 3600 wine "$root/build/windows/DigestoServidorBench.exe" --tabla bench_grande "$1" "$(cat "$srv/puerto")" \
    </dev/null 2>"$CV_OUT/tabla-$1.err") || { head -n 20 "$CV_OUT/tabla-$1.err"; echo "FAILED: $1"; exit 1; }
  l=${l//$'\r'/}
  [ "$(awk '{ print $4 }' <<<"$l")" = "$filas_h" ] || { echo "FAILED: $1: $l, not $filas_h rows"; exit 1; }
  echo "$l"
}
LH=$(una_tabla con_clave)
LH2=$(una_tabla sin_clave)
[ "$(awk '{ print $8 }' <<<"$LH")" = "$(awk '{ print $8 }' <<<"$LH2")" ] ||
  { echo "FAILED: the same rows with and without a key give other digests ($LH / $LH2)"; exit 1; }
th=$(awk '{ print $2 }' <<<"$LH") mh=$(awk '{ print $6 }' <<<"$LH")
th2=$(awk '{ print $2 }' <<<"$LH2") mh2=$(awk '{ print $6 }' <<<"$LH2")
bytes_h=$(mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot -N -B -e \
  "SELECT data_length FROM information_schema.tables WHERE table_schema = 'bench_grande' AND table_name = 'con_clave'")
mariadb --no-defaults --socket="$srv/mysqld.sock" -uroot -e "DROP DATABASE bench_grande"

cabecera_resumen
resumen_nativo
printf '%-58s %9s %9s MB\n' "(d) Calverin.exe under Wine, step 1, press to verdict" "$td" "$((md / 1024))"
printf '%-58s %9s\n' "(e) CopiaArchivo under Wine, a file of the same size, median" "$te"
printf '%-58s %9s\n' "    cp and fsync of that file, median" "$tcp"
printf '%-58s %9s %9s MB\n' "(e') Calverin.exe under Wine, step 9 whole, press to end" "$te9" "$((me9 / 1024))"
printf '%-58s %9s %9s MB\n' "(f) server's digests of every table, under Wine ($nf tables)" "$tf" "$((mf / 1024))"
printf '%-58s %9s %9s MB\n' "(g) mariadb -e 'SELECT * FROM ...' of every table" "$tg" "$((mg / 1024))"
printf '%-58s %9s %9s MB\n' "(h) one table of $((bytes_h / 1048576)) MB, integer key, in chunks (Wine)" "$th" "$((mh / 1024))"
printf '%-58s %9s %9s MB\n' "(h') the same rows without a key (LIMIT offset)" "$th2" "$((mh2 / 1024))"
echo
cocientes_nativos
printf "h, h' memory  %d and %d MB (target: under 64 MB whatever the table's size)\n" $((mh / 1024)) $((mh2 / 1024))
awk -v tf="$tf" -v tg="$tg" -v ta="$tad" -v mf="$mf" 'BEGIN {
  printf "f/g          %6.2f   (target: f at most 2 g + a+ = %.2f s; memory under 64 MB: %d MB)\n", tf / tg, 2 * tg + ta, mf / 1024
}'
awk -v td="$td" -v tb="$tb" -v ta="$tad" -v tf="$tf" -v re="$re" -v n="$rondas" 'BEGIN {
  printf "d/b          %6.2f   (step 1 now reads every value too: d against a+ + f = %.2f s, no target yet)\n", td / tb, ta + tf
  printf "e/cp         %6.2f   (throughput of the copy against cp with fsync, median of %d rounds; target: at least 0.8)\n", re, n
}'
echo "rounds of (e): $run/e.txt"
echo "report of (d): $(wc -l <"$run/reporte.txt" 2>/dev/null || echo 0) lines in $run/reporte.txt"
echo "(d') the time left: $estimado (labels read: $run/etiquetas.txt)"
