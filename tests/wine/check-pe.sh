#!/usr/bin/env bash
# Checks a built Calverin.exe: the right PE format for its processor, a GUI
# program, and imports of system DLLs only.
# usage: check-pe.sh <exe> <x86_64|i686>
set -eu
exe=$1 arch=$2
case $arch in
  x86_64) want_fmt=pei-x86-64; objdump=x86_64-w64-mingw32-objdump ;;
  i686)   want_fmt=pei-i386;   objdump=i686-w64-mingw32-objdump ;;
  *) echo "unknown processor $arch"; exit 2 ;;
esac
fail=0
fmt=$($objdump -f "$exe" | sed -n 's/.*file format //p')
[ "$fmt" = "$want_fmt" ] || { echo "format $fmt, expected $want_fmt"; fail=1; }
sub=$($objdump -p "$exe" | awk '/^Subsystem/ {print $2}')
[ "$sub" = 00000002 ] || { echo "subsystem $sub, expected 00000002 (Windows GUI)"; fail=1; }
allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll comctl32.dll odbc32.dll odbccp32.dll msvcrt.dll "
dlls=$($objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$dlls" ] || { echo "no imports found"; fail=1; }
for d in $dlls; do
  case "$allowed" in *" $d "*) ;; *) echo "imports $d, which is not a system DLL"; fail=1 ;; esac
done
$objdump -h "$exe" | grep -q '\.rsrc' || { echo "no resources"; fail=1; }
[ $fail = 0 ] && echo "$exe: $fmt, GUI, imports: $(echo $dlls)"
exit $fail
