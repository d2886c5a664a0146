#!/usr/bin/env bash
# Checks a built Calverin.exe: the right PE format for its processor, a GUI
# program, imports of system DLLs only, and the manifest in its resources:
# no elevation asked for (asInvoker: Windows would not start the program from
# the Run key at logon otherwise; it asks for the rights itself) and the
# common controls 6.
# usage: check-pe.sh <exe> <x86_64|i686>
set -eu
exe=$1 arch=$2
case $arch in
  x86_64) want_fmt=pei-x86-64; objdump=x86_64-w64-mingw32-objdump; objcopy=x86_64-w64-mingw32-objcopy ;;
  i686)   want_fmt=pei-i386;   objdump=i686-w64-mingw32-objdump;   objcopy=i686-w64-mingw32-objcopy ;;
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
# The manifest: the XML text inside the resource section, on one line.
rsrc=$(mktemp)
trap 'rm -f "$rsrc"' EXIT
manifest=""
if $objcopy -O binary -j .rsrc "$exe" "$rsrc"; then
  manifest=$(tr -s ' \t\r\n' ' ' <"$rsrc" | grep -ao '<?xml.*</assembly>' || true)
fi
if [ -z "$manifest" ]; then
  echo "no manifest in the resources"; fail=1
else
  level=$(printf '%s' "$manifest" | grep -o '<requestedExecutionLevel [^>]*' | grep -o 'level="[^"]*"' || true)
  [ "$level" = 'level="asInvoker"' ] || { echo "manifest asks for ${level:-no execution level}, expected level=\"asInvoker\""; fail=1; }
  printf '%s' "$manifest" | grep -q '<dependentAssembly> <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' ||
    { echo "manifest lacks the dependency on Microsoft.Windows.Common-Controls 6.0.0.0"; fail=1; }
fi
[ $fail = 0 ] && echo "$exe: $fmt, GUI, imports: $(echo $dlls); manifest: $level, common controls 6.0.0.0"
exit $fail
