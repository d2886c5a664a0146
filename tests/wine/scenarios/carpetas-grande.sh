#!/usr/bin/env bash
# Step 9 with a file of 5 GiB among the images: the copy holds every byte of
# it, also past 2^31 and past 2^32 (a length, offset or count of 32 bits
# anywhere on the way, from the listing to the last chunk, would pass the
# file over, cut it short or put its last blocks out of place), and the step
# ends with no box but the last. While it copies, the status shows the bytes
# copied against those listed, the share, the time left and the bar. The client folder is given as
# "C:\MySQL\BIN\", in capitals, which Windows takes for c:\mysql\bin\: the old
# data folder is c:\mysql\data\ all the same.
#
# The file is made on the Linux side as a sparse file (truncate, then blocks
# of random bytes written at its start, across 2^31, across 2^32 and at its
# end), so it takes little room; its copy is an ordinary file of 5 GiB. Both
# are compared by their checksums, and both (with any new file a broken copy
# leaves) are deleted at the end, also when the scenario fails. With less than
# 12 GB free where the prefixes live, the scenario is skipped (exit code 77).
. "$(dirname "$0")/../lib.sh"

readonly GRANDE=$((5 << 30))
readonly LIBRE_MINIMO_KB=$((12 * 1000 * 1000 * 1000 / 1024))
libre_kb=$(df -k --output=avail "$CALVERIN_WINE_DIR" | tail -n 1 | tr -d ' ')
if [ "$libre_kb" -lt "$LIBRE_MINIMO_KB" ]; then
  echo "SKIPPED: the copy of a 5 GiB file needs about 12 GB free under $CALVERIN_WINE_DIR;" \
    "there are $((libre_kb / 1024 / 1024)) GiB free"
  exit 77
fi

cv_begin
cv_install 'C:\Calverin'
cv_reg_add 'HKLM\Software\MySQL AB\MySQL Server 5.1' DataLocation REG_SZ 'C:\MySQL51\' /reg:32

old=$(cv_unix_path 'C:\mysql\data')
new=$(cv_unix_path 'C:\MySQL51\data')
grande="$old/datos1/imagenes/recorrido.avi"
copia="$new/datos1/imagenes/recorrido.avi"
borra_grandes() {
  rm -f "$grande" "$copia"
  find "$new" -iname 'cal*.tmp' -type f -delete 2>/dev/null || true
}
cv_at_exit borra_grandes

mkdir -p "$old/datos1/imagenes" "$old/datos1/reportes"
truncate -s "$GRANDE" "$grande"
# Random bytes at an offset of the large file: bloque OFFSET BYTES
bloque() {
  head -c "$2" /dev/urandom |
    dd of="$grande" bs=65536 seek="$1" oflag=seek_bytes conv=notrunc status=none
}
bloque 0 65536
bloque $(((1 << 31) - 40000)) 80000
bloque $(((1 << 32) - 40000)) 80000
bloque $((GRANDE - 30001)) 30001
head -c 70001 /dev/urandom >"$old/datos1/reportes/ventas.rpt"
cv_log "recorrido.avi: $(stat -c %s "$grande") bytes, $(du -k "$grande" | cut -f1) KB on the disk"
suma_vieja=$(cksum <"$grande")
cv_log "its checksum: $suma_vieja"

cv_write_ini <<'INI'
[MySQL]
Ruta BIN=C:\MySQL\BIN\
[Programa]
Proceso actual=9
Proceso automático=S
Es servidor=S
INI
cv_start_shown
cv_press_enter
# While the large file is copied: the status's last line with the bytes
# copied of the 5,120 MB listed before the first copy, a share between 1 and
# 99 and the time left, the bar in view at the share.
quedan="" lecturas=0
# The bar is read a moment after the label: at the label's share, or a little
# past it.
cerca() { [ "$1" -ge "$2" ] && [ "$1" -le $(($2 + 3)) ]; }
re='^Copiados: ([0-9.,]+) de 5[.,]120 MB · ([0-9]+) % · quedan unos [0-9]+ min$'
for i in $(seq 120); do
  cv_alive || break
  cv_read_controls "copia-$i"
  lecturas=$i
  texto=$(cv_ctl_text "$CV_LABEL1")
  ultima=${texto##*$'\r\n'}
  if [ "$(cv_ctl "$CV_LABEL1" visible)" = 1 ] && [[ $ultima =~ $re ]]; then
    pct=${BASH_REMATCH[2]}
    if [ "$pct" -ge 1 ] && [ "$pct" -le 99 ] && [ "$(cv_ctl "$CV_BARRA" visible)" = 1 ] &&
      cerca "$(cv_ctl "$CV_BARRA" posicion)" "$pct"; then
      quedan=$ultima
      cv_screenshot barra
      break
    fi
  fi
  sleep 0.5
done
cv_log "read $lecturas times during the copy; last line: [${ultima:-}]"
cv_expect_true "the last line showed the bytes copied of 5.120 MB, the share (1 to 99 %) and \"quedan\", the bar at the share" \
  test -n "$quedan"
# The "Fin" box, or an error box before it: told (its text), closed, and then
# the end awaited; not a wait of minutes for a box that cannot come.
visible() { xdotool search --onlyvisible --name "$(cv_regex "$1")" >/dev/null 2>&1; }
fin_o_error() { visible Fin || visible ERROR || ! cv_alive; }
while cv_wait_until 240 fin_o_error && visible ERROR; do
  cv_wait_msgbox ERROR error 5 || break
  cv_fail "no error box during the copy" "$(cv_msgbox_text)"
  cv_msgbox_ok
  sleep 1
done
cv_wait_end copy 10

cv_expect_eq "the copy has the size of the original" "$GRANDE" "$(stat -c %s "$copia" 2>&1)"
cv_expect_eq "the copy's checksum is the original's (every byte in place)" "$suma_vieja" "$(cksum <"$copia" 2>&1)"
cv_expect_eq "the original is left as it was" "$suma_vieja" "$(cksum <"$grande")"
cv_expect_true "the small report beside it copied byte for byte" \
  cmp -s "$old/datos1/reportes/ventas.rpt" "$new/datos1/reportes/ventas.rpt"
cv_expect_eq "nothing of the copy left behind" "" "$(cd "$new" && find . -iname 'cal*.tmp' -printf '%P ')"
