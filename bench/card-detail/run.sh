#!/usr/bin/env bash
# The card detail on the demo data, in Chromium and in the desktop window under Xvfb: click on a
# card face → detail painted, with and without the hover prefetch; scrolling a history of 1,000
# lines; figures printed side by side. The window's interface talks to port 8787, shared by
# everybody: that half runs under the port's lock.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/desktop-session.sh "$0" "$@"
test -x build/bin/vorn -a -x build/bin/vorn-service || { echo "build first (make build)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node bench/card-detail/measure.mjs chromium "$out/chromium.json" ||
  echo "the Chromium half failed" >&2
flock /tmp/vorn-8787.lock node bench/card-detail/measure.mjs window "$out/window.json" ||
  echo "the desktop window half failed" >&2
node bench/card-detail/report.mjs "$out/chromium.json" "$out/window.json"
