#!/usr/bin/env bash
# The last step of a server's run copies the report and image folders of the
# old data folder (c:\mysql\data\, from the default client folder) into the
# new server's data folder (its DataLocation, then "data\"), byte for byte;
# of the shared reports folder only the .mdb and .rpt files. Then the same
# step with the new data folder the old one written otherwise (nothing is
# touched), and with the client folder on a drive that is not there (nothing
# is copied; one error box names the old data folder that could not be read,
# and the run ends as usual).
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
# Runs step 9 alone in automatic mode, the settings file given on stdin, up to
# the end of the program. With a second argument, one error box with that
# text comes before the last box, and no other.
run_step9() {
  cv_write_ini
  cv_start_shown
  if [ -z "${2:-}" ]; then
    cv_run_to_end "$1"
    return
  fi
  cv_press_enter
  cv_expect_msgbox ERROR "error-$1" "$2" 60
  cv_wait_end "$1"
}

cv_reg_add 'HKLM\Software\MySQL AB\MySQL Server 5.1' DataLocation REG_SZ 'C:\MySQL51\' /reg:32
cv_expect_eq "DataLocation as the installer leaves it" 'C:\MySQL51\' \
  "$(cv_reg_get 'HKLM\Software\MySQL AB\MySQL Server 5.1' DataLocation /reg:32)"

old=$(cv_unix_path 'C:\mysql\data')
new=$(cv_unix_path 'C:\MySQL51\data')
mkdir -p "$old/datos1/reportes/viejos" "$old/datos1/imagenes" "$old/datos2" "$old/zorbetareportes" "$old/mysql"
head -c 70001 /dev/urandom >"$old/datos1/reportes/ventas.rpt"     # three chunks
head -c 30000 /dev/urandom >"$old/datos1/reportes/clientes.rpt"   # exactly one
: >"$old/datos1/reportes/vacío.rpt"
printf 'viejo' >"$old/datos1/reportes/viejos/anterior.rpt"
head -c 4096 /dev/urandom >"$old/datos1/imagenes/logo.jpg"
head -c 1234 /dev/urandom >"$old/datos1/imagenes/fachada año.jpg"
head -c 100 /dev/urandom >"$old/datos2/tabla.frm"
head -c 5000 /dev/urandom >"$old/zorbetareportes/x.mdb"
head -c 6000 /dev/urandom >"$old/zorbetareportes/y.rpt"
printf 'no se copia\r\n' >"$old/zorbetareportes/z.txt"
printf 'usuarios' >"$old/mysql/user.frm"
printf 'un archivo, no una carpeta' >"$old/datos3"
before=$(cd "$old" && find . -type f -exec md5sum {} + | LC_ALL=C sort)
# What the destination held before is replaced.
mkdir -p "$new/zorbetareportes"
printf 'una version anterior, mas larga que la nueva %.0s' $(seq 200) >"$new/zorbetareportes/y.rpt"

run_step9 copy <<'INI'
[Programa]
Proceso actual=9
Proceso automático=S
Es servidor=S
INI

for f in datos1/reportes/ventas.rpt datos1/reportes/clientes.rpt "datos1/reportes/vacío.rpt" \
  datos1/imagenes/logo.jpg "datos1/imagenes/fachada año.jpg" zorbetareportes/x.mdb zorbetareportes/y.rpt; do
  if [ -f "$new/$f" ] && cmp -s "$old/$f" "$new/$f"; then
    cv_pass "copied byte for byte: $f"
  else
    cv_fail "copied byte for byte: $f" "$(ls -l "$new/$f" 2>&1)"
  fi
done
cv_expect_true "z.txt not copied" test ! -e "$new/zorbetareportes/z.txt"
cv_expect_true "subfolders not copied" test ! -e "$new/datos1/reportes/viejos"
cv_expect_true "other databases' folders not copied" test ! -e "$new/mysql"
cv_expect_true "a database without reports and images gets both, empty" \
  test -d "$new/datos2/reportes" -a -d "$new/datos2/imagenes" -a -z "$(find "$new/datos2" -mindepth 2)"
cv_expect_eq "nothing else in the new data folder" \
  $'datos1\ndatos1/imagenes\ndatos1/imagenes/fachada año.jpg\ndatos1/imagenes/logo.jpg\ndatos1/reportes\ndatos1/reportes/clientes.rpt\ndatos1/reportes/vacío.rpt\ndatos1/reportes/ventas.rpt\ndatos2\ndatos2/imagenes\ndatos2/reportes\ndatos3\ndatos3/imagenes\ndatos3/reportes\nzorbetareportes\nzorbetareportes/x.mdb\nzorbetareportes/y.rpt' \
  "$(cd "$new" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)"
cv_expect_eq "the old data folder is left as it was" "$before" \
  "$(cd "$old" && find . -type f -exec md5sum {} + | LC_ALL=C sort)"

# The new data folder is the old one: every file stays as it is, and nothing
# is left beside them.
cv_reg_add 'HKLM\Software\MySQL AB\MySQL Server 5.1' DataLocation REG_SZ 'c:\MYSQL\' /reg:32
run_step9 same <<'INI'
[Programa]
Proceso actual=9
Proceso automático=S
Es servidor=S
INI
cv_expect_eq "same folder: the old data folder is left as it was" "$before" \
  "$(cd "$old" && find . -type f -exec md5sum {} + | LC_ALL=C sort)"

# The client folder on a drive that is not there: nothing to copy, and the
# user is told so once, naming the old data folder; the new data folder gets
# its shared reports folder only.
cv_reg_add 'HKLM\Software\MySQL AB\MySQL Server 5.1' DataLocation REG_SZ 'C:\Nueva\' /reg:32
run_step9 missing-drive "No se pudo leer la carpeta 'Q:\mysql\data\'. Sus reportes e imágenes no se restauraron desde ella." <<'INI'
[MySQL]
Ruta BIN=Q:\mysql\bin\
[Programa]
Proceso actual=9
Proceso automático=S
Es servidor=S
INI
cv_expect_eq "missing drive: only the shared reports folder is made" "zorbetareportes" \
  "$(cd "$(cv_unix_path 'C:\Nueva\data')" && find . -mindepth 1 | sed 's|^\./||')"
