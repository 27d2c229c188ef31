#!/bin/bash
# CTest fixture for the Windows test programs.
#   setup ROOT SESSION: make the private Wine prefix under ROOT (once) with Wine's fonts,
#                       start an Xvfb display, and open the prefix's Wine session with
#                       SESSION (tests/support/wine_session.cpp)
#   cleanup ROOT:       end that Wine session and stop the display (by its own pid)
# The session is opened before any test so that none of Wine's background programs
# (wineserver, services, desktop) is started by a test: they would hold the test's
# output open, and CTest would count their lifetime as the test's time. Their output
# goes to ROOT/session.log.
set -eu
# Wine takes only an absolute prefix.
action=$1 root=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="$root/prefix" HOME="$root/home" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=d'

end_session() {
  rm -f "$root/session.ready"
  [ -d "$root/prefix" ] && { "$here/wineserver.sh" -k 2>/dev/null || true; }
  return 0
}

case $action in
setup)
  session=$3
  mkdir -p "$root/home"
  # Wine's sound through ALSA goes to ALSA's null device (set in the tests' own home):
  # the sound tests have a card to play to on a machine without one, and play nothing
  # aloud.
  printf 'pcm.!default {\n  type null\n}\n' >"$root/home/.asoundrc"
  # What an earlier run left (one that never got to its clean-up) goes first.
  end_session
  "$here/xvfb.sh" stop "$root"
  if [ -z "${ORVANE_KEEP_DISPLAY:-}" ]; then
    "$here/xvfb.sh" start "$root"
    DISPLAY=$(cat "$root/display"); export DISPLAY
  fi
  # Xvfb has no window manager: let Wine manage its windows itself.
  "$here/wine-prefix.sh" unmanaged

  # The session, in a session of its own (a Ctrl+C meant for CTest does not reach
  # it), with a watcher that ends it by its pid when CTest (this script's caller)
  # ends without the clean-up. The clean-up removes the ready file: the watcher
  # then just goes.
  : >"$root/session.log"
  setsid bash -c '
    wine=$1 session=$2 root=$3 owner=$4
    "$wine" "$session" "Z:$root/session.ready" &
    holder=$! seen=""
    while kill -0 "$owner" 2>/dev/null && kill -0 "$holder" 2>/dev/null; do
      if [ -e "$root/session.ready" ]; then seen=1; elif [ -n "$seen" ]; then exit 0; fi
      sleep 1
    done
    kill "$holder" 2>/dev/null || true
  ' watcher "$here/wine.sh" "$session" "$root" "$PPID" </dev/null >>"$root/session.log" 2>&1 &
  watcher=$!
  for _ in $(seq 600); do
    [ -e "$root/session.ready" ] && exit 0
    kill -0 "$watcher" 2>/dev/null || break  # the session program ended
    sleep 0.1
  done
  echo "the Wine session did not start:" >&2
  cat "$root/session.log" >&2
  end_session
  exit 1
  ;;
cleanup)
  end_session
  "$here/xvfb.sh" stop "$root"
  ;;
esac
