#!/bin/bash
# Installs what is missing, builds Orvane and starts it under Wine on $DISPLAY
# (or on an Xvfb display of its own when there is none).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake >/dev/null
cmake --build build/x64 -j"$(nproc)" --target all
# Lay out the program folder a user would unzip, and run the program from it.
cmake --install build/x64 --prefix build/program >/dev/null
exe=build/program/Orvane.exe
export WINEPREFIX="$PWD/build/run/prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=d'
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  exec 3>build/run/display
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s build/run/display ] && break; sleep 0.1; done
  export DISPLAY=":$(cat build/run/display)"
  echo "No display: Orvane runs on the virtual display $DISPLAY."
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT
./scripts/wine-prefix.sh
echo "Orvane starts hidden in the notification area: double-click its icon, or press Alt+W, for a quote."
./scripts/wine.sh "$exe"
