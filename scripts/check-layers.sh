#!/usr/bin/env bash
# Holds the sources to the layers' order:
#
#   platform < system < migration < wizard < win32
#
# A file may include headers of its own layer and of the layers under it,
# never of one above. Only src/win32 includes <windows.h> (or any other header
# of the Windows API): the layers under it build natively as well.
#
# Texts: the migration and the wizard speak wide texts only. The conversion to
# and from the ANSI bytes of the ports (and to the OEM bytes of batch files) is
# made once, in system/Texto.h, at the ports' edge (the system routines and the
# adapters); a file of src/migration or src/wizard that names AAnsi, DeAnsi,
# AOem, PaginaOem, paginaCodigos or PaginaCodigos (a comment too), or includes
# system/Texto.h, is an offence.
#
#   scripts/check-layers.sh [src folder]      (default: the repository's src)
#   scripts/check-layers.sh --bites [src folder]
#
# Prints each offending include as file:line and exits 1 when there is any.
# With --bites it proves that the check fails: on a copy of the sources with
# an upward include, a <windows.h>, and conversions above the system (an
# include of system/Texto.h and two names) planted in it, it must find them
# all.
set -u
if [ "${1:-}" = --bites ]; then
  shift
  origen=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}
  copia=$(mktemp -d)
  trap 'rm -rf "$copia"' EXIT
  cp -r "$origen" "$copia/src"
  printf '#pragma once\n#include "wizard/frmCalverin.h"\n' >"$copia/src/system/Plantada.h"
  printf '#pragma once\n#include <Windows.h>\n' >"$copia/src/migration/Plantada.h"
  printf '#include "platform/Plataforma.h"\n\nstd::string f(const std::wstring& t) {\n  return calverin::platform::Sistema().paginaCodigos->AAnsi(t);\n}\n' \
    >"$copia/src/wizard/Plantada.cpp"
  printf '#include "system/Texto.h"\nstd::wstring g(const std::string& b) { return calverin::DeAnsi(b); }\n' \
    >"$copia/src/migration/Plantada.cpp"
  salida=$("$0" "$copia/src")
  estado=$?
  echo "$salida"
  if [ "$estado" -eq 1 ] &&
     grep -q '^system/Plantada.h:2: .*wizard' <<<"$salida" &&
     grep -q '^migration/Plantada.h:2: .*Windows.h' <<<"$salida" &&
     grep -q '^wizard/Plantada.cpp:4: .*paginaCodigos' <<<"$salida" &&
     grep -q '^migration/Plantada.cpp:1: .*system/Texto.h' <<<"$salida" &&
     grep -q '^migration/Plantada.cpp:2: .*DeAnsi' <<<"$salida"; then
    echo "check-layers --bites: the planted includes and conversions were caught"
    exit 0
  fi
  echo "check-layers --bites: the check let something planted through (status $estado)"
  exit 1
fi
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}
capas=(platform system migration wizard win32)
# The layers that speak wide texts only, and the names of the conversion that
# they must not use.
capas_anchas=(migration wizard)
conversion='AAnsi|DeAnsi|AOem|PaginaOem|paginaCodigos|PaginaCodigos'
# Files still converting on their own, until they go over to the system's
# wide entry points: their conversions are listed, not counted. None now.
pendientes=()

# The headers of the Windows API that a layer under win32 must not reach
# (matched without regard to case, as Windows matches file names).
api_windows='windows|windef|winbase|winuser|wingdi|winreg|winnt|winerror|shellapi|shlobj|commctrl|objbase|sql|sqlext|sqltypes|odbcinst'

rango() { # layer -> its place in the order, or nothing
  local i
  for i in "${!capas[@]}"; do
    [ "${capas[$i]}" = "$1" ] && { echo "$i"; return; }
  done
}

if [ ! -d "$src" ]; then
  echo "check-layers: no folder $src" >&2
  exit 2
fi

fallos=0
revisados=0
for capa in "${capas[@]}"; do
  [ -d "$src/$capa" ] || continue
  propio=$(rango "$capa")
  while IFS= read -r -d '' archivo; do
    revisados=$((revisados + 1))
    ancha=0
    for c in "${capas_anchas[@]}"; do [ "$c" = "$capa" ] && ancha=1; done
    pendiente=0
    for c in "${pendientes[@]}"; do [ "$c" = "${archivo#"$src"/}" ] && pendiente=1; done
    n=0
    while IFS= read -r linea; do
      n=$((n + 1))
      if [ "$ancha" = 1 ] && [[ $linea =~ (^|[^[:alnum:]_])($conversion)($|[^[:alnum:]_]) ]]; then
        if [ "$pendiente" = 1 ]; then
          echo "${archivo#"$src"/}:$n: (pending, not counted) $capa names ${BASH_REMATCH[2]}"
        else
          echo "${archivo#"$src"/}:$n: $capa names ${BASH_REMATCH[2]}; it speaks wide texts, the system converts (system/Texto.h)"
          fallos=$((fallos + 1))
        fi
      fi
      [[ $linea =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
      incluido=${BASH_REMATCH[1]}
      if [ "$ancha" = 1 ] && [ "$incluido" = system/Texto.h ]; then
        echo "${archivo#"$src"/}:$n: $capa includes \"$incluido\"; it speaks wide texts, the system converts"
        fallos=$((fallos + 1))
        continue
      fi
      nombre=${incluido##*/}
      nombre=${nombre,,}
      if [ "$capa" != win32 ] && [[ $nombre =~ ^($api_windows)\.h$ ]]; then
        echo "${archivo#"$src"/}:$n: $capa includes <$incluido>; only win32 talks to the Windows API"
        fallos=$((fallos + 1))
        continue
      fi
      # The layer a path names: its first folder, after any "./" or "../".
      ruta=$incluido
      while [[ $ruta == ./* || $ruta == ../* ]]; do ruta=${ruta#*/}; done
      [[ $ruta == */* ]] || continue
      otra=${ruta%%/*}
      suyo=$(rango "$otra")
      [ -n "$suyo" ] || continue
      if [ "$suyo" -gt "$propio" ]; then
        echo "${archivo#"$src"/}:$n: $capa includes \"$incluido\", a header of $otra, which is above it"
        fallos=$((fallos + 1))
      fi
    done <"$archivo"
  done < <(find "$src/$capa" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.rc' \) -print0)
done

if [ "$revisados" -eq 0 ]; then
  echo "check-layers: no source file under $src" >&2
  exit 2
fi
if [ "$fallos" -gt 0 ]; then
  echo "check-layers: $fallos offence(s) against the layers' order (platform < system < migration < wizard < win32)"
  exit 1
fi
echo "check-layers: $revisados files, every include in the layers' order, no conversion above the system"
