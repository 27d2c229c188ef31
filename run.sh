#!/bin/bash
# Installs what is missing, builds Orvane and starts it under Wine on $DISPLAY, or on
# an Xvfb display of its own when there is none. All it makes lives in build/run: the
# build (the program alone: no tests, no benchmarks), the program folder, the Wine
# prefix and a home folder of its own, where the settings land (home/Veldmark/Orvane),
# as the tests keep theirs. Ending it (Ctrl+C, SIGTERM) ends the program as a Windows
# log-off does, so it saves its settings, then stops the prefix's programs and the
# display it started; so does the program's own exit.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
run=$top/build/run
./scripts/install-deps.sh
cmake -S . -B "$run/build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
      -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$run/build" -j"$(nproc)"
# Lay out the program folder a user would unzip, and run the program from it.
cmake --install "$run/build" --prefix "$run/program" >/dev/null

export WINEPREFIX="$run/prefix" HOME="$run/home" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=d'
mkdir -p "$HOME"
own_display="" program=""
cleanup() {
  trap '' INT TERM HUP
  trap - EXIT
  # Ended from outside while the program runs: end the Wine session as Windows ends
  # one at log-off, so the program saves its settings; then stop what remains.
  # (Without --shutdown wineboot would go on to start the Run key's programs, this
  # one among them when it starts with Windows.)
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    timeout 20 ./scripts/wine.sh wineboot --end-session --shutdown >/dev/null 2>&1 || true
  fi
  if [ -d "$WINEPREFIX" ]; then ./scripts/wineserver.sh -k 2>/dev/null || true; fi
  if [ -n "$own_display" ]; then ./scripts/xvfb.sh stop "$run"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

if [ -z "${DISPLAY:-}" ]; then
  own_display=1
  ./scripts/xvfb.sh start "$run"
  DISPLAY=$(cat "$run/display")
  export DISPLAY
  echo "No display: Orvane runs on the virtual display $DISPLAY (Xvfb)."
  ./scripts/wine-prefix.sh unmanaged
else
  ./scripts/wine-prefix.sh managed
fi
echo "Orvane starts in the notification area. Until you switch books on in Preferences it"
echo "shows its welcome window; then double-click the tray icon, or press Alt+W, for a quote."
echo "Ctrl+C ends it."
# In the background, so that a signal reaches the trap at once rather than after Wine ends.
# On a machine without a sound card Wine's sound driver writes about twenty lines of
# "ALSA lib ..." errors: they stay off the console unless ORVANE_AUDIO_ERRORS=1 asks
# for them. Wine's background programs started here write to the same place.
if [ -n "${ORVANE_AUDIO_ERRORS:-}" ]; then
  ./scripts/wine.sh "$run/program/Orvane.exe" &
else
  ./scripts/wine.sh "$run/program/Orvane.exe" 2> >(grep --line-buffered -v '^ALSA lib ' >&2) &
fi
program=$!
wait "$program"
