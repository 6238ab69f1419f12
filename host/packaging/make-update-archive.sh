#!/bin/sh
# Makes the update archive of an installed application directory and signs it with minisign.
#   make-update-archive.sh APP_DIR OUTPUT.tar.gz SECRET_KEY [TRUSTED_COMMENT]
# APP_DIR holds the program at ./vorn and nothing else of anyone's (the marker written here
# lets updates replace it whole); the archive's root is that directory's contents. The
# secret key stays outside the repository; an unencrypted key (minisign -G -W) signs without a
# prompt. Prints the base64 of the signature file, the manifest's "signature".
set -eu
if [ $# -lt 3 ]; then
  echo "usage: $0 APP_DIR OUTPUT.tar.gz SECRET_KEY [TRUSTED_COMMENT]" >&2
  exit 2
fi
app_dir=$1
output=$2
key=$3
comment=${4:-"vorn update $(basename "$output")"}
if [ ! -x "$app_dir/vorn" ]; then
  echo "$app_dir/vorn is missing or not executable" >&2
  exit 1
fi
if [ ! -r "$key" ]; then
  echo "cannot read the signing key $key" >&2
  exit 1
fi
# The marker makes the unpacked tree an application directory the updater may replace whole.
printf 'This folder is the application directory of Vorn: an update replaces all of it.\n' \
  >"$app_dir/.vorn-application"
tmp="$output.partial"
tar -czf "$tmp" -C "$app_dir" --owner=0 --group=0 --numeric-owner .
minisign -S -s "$key" -m "$tmp" -x "$tmp.minisig" -t "$comment" </dev/null >/dev/null
mv "$tmp" "$output"
mv "$tmp.minisig" "$output.minisig"
base64 -w0 "$output.minisig" >"$output.sig.b64"
cat "$output.sig.b64"
echo
