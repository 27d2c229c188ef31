#!/bin/bash
# CTest fixture for the Windows test programs.
#   setup ROOT:   make the private Wine prefix under ROOT (once) with Wine's fonts, start
#                 an Xvfb display
#   cleanup ROOT: stop the prefix's wineserver and that display (by its own pid)
set -eu
action=$1 root=$2
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="$root/prefix" HOME="$root/home" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=d'

case $action in
setup)
  mkdir -p "$root/home"
  "$here/xvfb.sh" stop "$root"
  if [ -z "${ORVANE_KEEP_DISPLAY:-}" ]; then
    "$here/xvfb.sh" start "$root"
    DISPLAY=$(cat "$root/display"); export DISPLAY
  fi
  # Xvfb has no window manager: let Wine manage its windows itself.
  "$here/wine-prefix.sh" unmanaged
  ;;
cleanup)
  [ -d "$root/prefix" ] && { "$here/wineserver.sh" -k 2>/dev/null || true; }
  "$here/xvfb.sh" stop "$root"
  ;;
esac
