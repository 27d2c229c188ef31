#!/bin/sh
# Finds the 64-bit Wine loader: the `wine` command when installed, else the
# loader Debian's wine64 package keeps in wine's library folder.
if command -v wine >/dev/null 2>&1; then exec wine "$@"; fi
for w in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 /usr/bin/wine64; do
  [ -x "$w" ] && exec "$w" "$@"
done
echo "wine64 not found; run scripts/install-deps.sh" >&2
exit 127
