#!/usr/bin/env bash
# Closing the window withdraws the auto-start value once the restart step is
# behind (step 4 or above) and keeps it before (step 3).
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
for case in "3 kept" "4 removed"; do
  set -- $case
  cv_write_ini <<INI
[Programa]
Proceso actual=$1
INI
  cv_start_shown
  cv_expect_reg "step $1: auto-start value written at start" "$CV_RUN" Calverin '"C:\Calverin\Calverin.exe"'
  cv_close
  cv_wait_exit
  if [ "$2" = kept ]; then
    cv_expect_reg "closed at step $1: auto-start value kept" "$CV_RUN" Calverin '"C:\Calverin\Calverin.exe"'
  else
    cv_expect_no_reg "closed at step $1: auto-start value removed" "$CV_RUN" Calverin
  fi
done
