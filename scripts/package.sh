#!/usr/bin/env bash
# Builds the Debian packages vorn (desktop window) and vorn-service (service, its interface and
# its systemd unit) from the executables `make build` made; writes build/packages/*.deb.
# Nothing is compiled here: the packages hold exactly what build/bin and build/interface hold,
# stripped. The version is the VORN_VERSION the executables were built with.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
out=$repo/build/packages
work=$out/work
cache=build/cmake/CMakeCache.txt

fail() {
  echo "package: $*" >&2
  exit 1
}

for tool in dpkg-deb dh rsvg-convert help2man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done
for file in build/bin/vorn build/bin/vorn-service build/interface/index.html "$cache"; do
  [[ -e $file ]] || fail "$file is missing: run make build first"
done

cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$cache"
}
version=$(cache_value VORN_VERSION)
app_id=$(cache_value VORN_APP_ID)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+([~+.][0-9A-Za-z.~+]*)?$ ]] ||
  fail "VORN_VERSION '$version' is not a Debian version this script can use"
[[ $app_id =~ ^[A-Za-z][A-Za-z0-9_-]*(\.[A-Za-z][A-Za-z0-9_-]*)+$ ]] ||
  fail "VORN_APP_ID '$app_id' is not a reverse-domain identifier"

# One date for everything the packages stamp: the last commit's (reproducible), else now.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH=$epoch

rm -rf "$work"
mkdir -p "$work"
rm -f "$out"/vorn_*.deb "$out"/vorn-service_*.deb
cp -a packaging/debian "$work/debian"
# The packages' maintainer: VORN_MAINTAINER ("Name <address>"), else the one in debian/control.
if [[ -n ${VORN_MAINTAINER:-} ]]; then
  [[ $VORN_MAINTAINER =~ ^[^\<\>|\&]+\ \<[^@\<\>|\&\ ]+@[^@\<\>|\&\ ]+\>$ ]] ||
    fail "VORN_MAINTAINER must read 'Name <address>'"
  sed -i "s|^Maintainer: .*|Maintainer: $VORN_MAINTAINER|" "$work/debian/control"
fi
maintainer=$(sed -n 's/^Maintainer: //p' "$work/debian/control")
cat >"$work/debian/changelog" <<EOF
vorn ($version) unstable; urgency=medium

  * Vorn $version.

 -- $maintainer  $(date -u -R -d "@$epoch")
EOF

fill() { # template → file, with the identifier, version and date filled in
  sed -e "s/@APP_ID@/$app_id/g" -e "s/@VERSION@/$version/g" \
    -e "s/@DATE@/$(date -u -d "@$epoch" +%F)/g" "$1" >"$2"
}

# vorn: the application directory the updater works in (program + marker), the launcher on the
# PATH, the menu entry, its icons and the software-centre metadata.
desktop=$work/tree/vorn
install -d "$desktop/usr/lib/vorn" "$desktop/usr/bin" "$desktop/usr/share/applications" \
  "$desktop/usr/share/metainfo" "$desktop/usr/share/man/man1"
install -m 0755 build/bin/vorn "$desktop/usr/lib/vorn/vorn"
printf 'This folder is the application directory of Vorn: an update replaces all of it.\n' \
  >"$desktop/usr/lib/vorn/.vorn-application"
ln -s ../lib/vorn/vorn "$desktop/usr/bin/vorn"
fill packaging/vorn.desktop.in "$desktop/usr/share/applications/$app_id.desktop"
fill packaging/vorn.metainfo.xml.in "$desktop/usr/share/metainfo/$app_id.metainfo.xml"
fill packaging/vorn.1.in /dev/stdout | gzip -9n >"$desktop/usr/share/man/man1/vorn.1.gz"
icons=$desktop/usr/share/icons/hicolor
logo=build/interface/logo.svg
install -D -m 0644 "$logo" "$icons/scalable/apps/$app_id.svg"
for size in 32 128 256; do # the window's 32 and 128 px icons, and 128 at twice the density
  install -d "$icons/${size}x$size/apps"
  rsvg-convert -w "$size" -h "$size" -o "$icons/${size}x$size/apps/$app_id.png" "$logo"
done

# vorn-service: the executable, the interface it serves, its settings and manual page. The unit
# and the system user come from debian/ (dh_installsystemd, dh_installsysusers).
service=$work/tree/vorn-service
install -d "$service/usr/sbin" "$service/usr/share/vorn-service" "$service/etc/default" \
  "$service/usr/share/man/man8"
install -m 0755 build/bin/vorn-service "$service/usr/sbin/vorn-service"
cp -r build/interface "$service/usr/share/vorn-service/interface"
find "$service/usr/share/vorn-service/interface" -type d -exec chmod 0755 {} + -o -type f -exec chmod 0644 {} +
install -m 0644 packaging/vorn-service.default "$service/etc/default/vorn-service"
help2man --no-info --section=8 --version-string="$version" \
  --name="local Vorn service: JSON API, push endpoint and web interface" \
  --include=packaging/vorn-service.man.h2m build/bin/vorn-service |
  gzip -9n >"$service/usr/share/man/man8/vorn-service.8.gz"

(cd "$work" && debian/rules binary >"$work/dh.log" 2>&1) || {
  cat "$work/dh.log" >&2
  fail "dh binary failed"
}
for deb in "$out/vorn_${version}_"*.deb "$out/vorn-service_${version}_"*.deb; do
  [[ -f $deb ]] || fail "no package was written for $deb"
  echo "$deb"
done
