#!/usr/bin/env bash
# Manual mode at step 5: the step boxes can be used, steps 0-4 are ticked and
# step 5 is the current one; a click on a box ticks it and highlights its step.
. "$(dirname "$0")/../lib.sh"
cv_begin
cv_install 'C:\Calverin'
cv_write_ini <<'INI'
[Programa]
Proceso actual=5
Proceso automático=N
INI
cv_start_shown

cv_read_controls shown
cv_expect_eq "Label3" $'Este equipo se reconoció como: TERMINAL\r\n\r\nEjecución de opciones: MANUAL' \
  "$(cv_ctl_text "$CV_LABEL3")"
cv_expect_steps "steps 0-4 ticked, step 5 current, all enabled" \
  ticked=XXXXX..... bold=.....X.... boxes=XXXXXXXXXX labels=XXXXXXXXXX points=8,8,8,8,8,10,8,8,8,8
cv_screenshot shown

cv_click_step_box 6
cv_read_controls clicked
cv_expect_steps "box 6 ticked, \"MySQL Administrator\" highlighted instead of step 5" \
  ticked=XXXXX.X... bold=......X... boxes=XXXXXXXXXX labels=XXXXXXXXXX points=8,8,8,8,8,8,10,8,8,8
cv_expect_eq "caption of step 6" "MySQL Administrator" "$(cv_ctl_text "$(cv_lbl 6)")"
cv_screenshot clicked

cv_click_step_box 6
cv_read_controls clicked-again
cv_expect_steps "a second click unticks box 6" \
  ticked=XXXXX..... bold=......X... boxes=XXXXXXXXXX labels=XXXXXXXXXX

# The clicks changed no step: closing at step 5 withdraws the auto-start value.
cv_close
cv_wait_exit
cv_expect_no_reg "closed at step 5: auto-start value removed" "$CV_RUN" Calverin
cv_expect_eq "Proceso actual unchanged" "5" "$(cv_ini_get Programa 'Proceso actual')"
