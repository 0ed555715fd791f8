#!/bin/sh
# at-dpi.sh DPI WINE-RUN PROGRAM [ARGS]: runs a Windows program of the tests with the test
# prefix's display at DPI dots per inch (Wine reads the setting when a process starts), then sets
# the display back to 96; it fails when either setting fails. CTest runs such a test alone: every
# window started meanwhile would meet the other scale.
set -u
dpi=$1 wine_run=$2; shift 2
set_scale() {
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null 2>&1 </dev/null
}
# Without the scale the run would only repeat the 96-dpi checks: no scale, no run. The program
# is told the scale it must find (SARVELLO_TEST_DPI) and checks that it has it.
if ! set_scale "$dpi"; then
  echo "at-dpi.sh: could not set the display to $dpi dots per inch" >&2
  exit 1
fi
SARVELLO_TEST_DPI=$dpi "$wine_run" "$@"
rc=$?
if ! set_scale 96; then
  echo "at-dpi.sh: could not set the display back to 96 dots per inch" >&2
  [ $rc -ne 0 ] || rc=1
fi
exit $rc
