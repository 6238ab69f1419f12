#!/usr/bin/env bash
# Sizes of the Debian packages (make package): compressed (the .deb a user downloads) and
# installed (the unpacked files), beside the 85–250 MB installers of Electron-class desktop
# clients. Target: the desktop package at most 15 MB compressed. Prints figures, asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing: no packages to measure"; exit 0; }
version=$(sed -n 's/^VORN_VERSION:[A-Z]*=//p' build/cmake/CMakeCache.txt)
debs=(build/packages/vorn_"$version"_*.deb build/packages/vorn-service_"$version"_*.deb)
stale=0
for deb in "${debs[@]}"; do
  [[ -f $deb && $deb -nt build/bin/vorn && $deb -nt build/bin/vorn-service ]] || stale=1
done
((stale)) && scripts/package.sh >/dev/null

mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
printf '%-14s %14s %14s %s\n' package compressed installed "largest file"
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  dpkg-deb -x "$deb" "$root/$name"
  installed=$(du -sb "$root/$name" | cut -f1)
  largest=$(find "$root/$name" -type f -printf '%s %P\n' | sort -rn | head -1)
  printf '%-14s %14s %14s %s (%s)\n' "$name" "$(mb "$(stat -c %s "$deb")")" "$(mb "$installed")" \
    "${largest#* }" "$(mb "${largest%% *}")"
done
desktop=$(stat -c %s "${debs[0]}")
echo "Electron-class desktop installers: 85–250 MB."
echo "target: desktop package ≤ 15 MB compressed: $(mb "$desktop") ($( ((desktop <= 15000000)) && echo met || echo NOT met))"
