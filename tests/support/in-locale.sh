#!/bin/sh
# in-locale.sh LOCALE WINE-RUN PROGRAM [ARGS]: runs a Windows program of the tests under another
# locale. Wine takes a process's ANSI code page from it (ja_JP.UTF-8 gives 932, zh_TW.UTF-8 950,
# C.UTF-8 1252), and the programs it starts inherit it.
set -u
locale=$1 wine_run=$2; shift 2
if ! locale -a 2>/dev/null | grep -qix "$(echo "$locale" | sed 's/UTF-8$/utf-\\?8/I')"; then
  echo "the locale $locale is missing (./dev generates it)" >&2
  exit 1
fi
LC_ALL=$locale exec "$wine_run" "$@"
