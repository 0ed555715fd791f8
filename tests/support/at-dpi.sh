#!/bin/sh
# at-dpi.sh DPI WINE-RUN PROGRAM [ARGS]: runs a Windows program of the tests with the test
# prefix's display at DPI dots per inch (Wine reads the setting when a process starts), then sets
# the display back to 96. CTest runs such a test alone: every window started meanwhile would
# meet the other scale.
set -u
dpi=$1 wine_run=$2; shift 2
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  >/dev/null 2>&1 </dev/null
"$wine_run" "$@"
rc=$?
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f \
  >/dev/null 2>&1 </dev/null
exit $rc
