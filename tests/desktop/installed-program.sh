#!/usr/bin/env bash
# Unpacks the .deb in $1 into a temporary root and starts the installed program from there,
# offscreen, until it has drawn its first frame: a file or library missing from the package
# fails here.
set -euo pipefail
deb=$(ls "$1"/pelorin_*.deb | head -n 1)
root=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
dpkg -x "$deb" "$root"

id=org.pelorin.Pelorin
for f in usr/bin/pelorin usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/48x48/apps/$id.png \
         usr/share/icons/hicolor/256x256/apps/$id.png; do
  [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
exec_line=$(grep '^Exec=' "$root/usr/share/applications/$id.desktop" | cut -d= -f2 | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_line" ] || { echo "the .desktop file starts '$exec_line', not installed"; exit 1; }

home=$root/home
mkdir -p "$home"
log=$root/output
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
  QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=pelorin.desktop.debug=true \
  "$root/usr/bin/pelorin" >"$log" 2>&1 &
pid=$!
for _ in $(seq 600); do
  if grep -q "First frame shown." "$log"; then
    echo "The installed program drew its first frame."
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
echo "The installed program did not draw its first frame:"
cat "$log"
exit 1
