#!/bin/bash
# An Xvfb display of one's own, started in a session of its own (a Ctrl+C meant for
# the caller does not reach it) and stopped by its pid.
#   xvfb.sh start DIR   writes the display's name (":N") to DIR/display, Xvfb's pid to DIR/xvfb.pid
#   xvfb.sh stop DIR    stops the Xvfb started in DIR, if it still runs
set -eu
action=$1 dir=$2

stop() {
  local pid
  pid=$(cat "$dir/xvfb.pid" 2>/dev/null || true)
  # Only our Xvfb: after a reboot the pid may belong to something else.
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/xvfb.pid" "$dir/display" "$dir/display.fd"
}

case $action in
start)
  mkdir -p "$dir"
  stop
  # Xvfb writes the display number to fd 3 once it accepts clients.
  exec 3>"$dir/display.fd"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/xvfb.pid"
  exec 3>&-
  for _ in $(seq 100); do [ -s "$dir/display.fd" ] && break; sleep 0.1; done
  if [ ! -s "$dir/display.fd" ]; then
    stop
    echo "Xvfb did not start" >&2
    exit 1
  fi
  echo ":$(cat "$dir/display.fd")" >"$dir/display.tmp" && mv "$dir/display.tmp" "$dir/display"
  rm -f "$dir/display.fd"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
