#!/bin/sh
# Runs the wineserver of $WINEPREFIX with the given options (-k stops every program
# of that prefix, -w waits until it ends): the `wineserver` command when installed,
# else the one Debian's wine64 package keeps in wine's library folder.
for w in "$(command -v wineserver || true)" /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver \
         /usr/lib/x86_64-linux-gnu/wine/wineserver64; do
  [ -n "$w" ] && [ -x "$w" ] && exec "$w" "$@"
done
echo "wineserver not found; run scripts/install-deps.sh" >&2
exit 127
