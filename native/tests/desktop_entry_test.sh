#!/usr/bin/env bash
# Installs the build into a scratch prefix: the desktop entry is valid, names the installed program, and
# its icon is installed at every size it is drawn in.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/brisotane.desktop
desktop-file-validate "$entry"
grep -qx 'Icon=brisotane' "$entry"
test -x "$prefix/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
for s in 32 128 256; do
  png=$prefix/share/icons/hicolor/${s}x${s}/apps/brisotane.png
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [ "$size" = "${s}x${s}" ] || { echo "$png is $size"; exit 1; }
done
echo "desktop entry and icons installed"
