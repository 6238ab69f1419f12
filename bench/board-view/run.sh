#!/usr/bin/env bash
# The board on the --seed-bench board (10 columns; 50,000 cards so that one column holds 5,000),
# in Chromium and in the desktop window under Xvfb: route change, long column scroll, drag, and a
# move made by another member shown in the window; figures printed side by side. The window's
# interface talks to port 8787, shared by everybody: that half runs under the port's lock.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/desktop-session.sh "$0" "$@"
test -x build/bin/vorn -a -x build/bin/vorn-service || { echo "build first (make build)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node bench/board-view/measure.mjs chromium "$out/chromium.json" ||
  echo "the Chromium half failed" >&2
flock /tmp/vorn-8787.lock node bench/board-view/measure.mjs window "$out/window.json" ||
  echo "the desktop window half failed" >&2
node bench/board-view/report.mjs "$out/chromium.json" "$out/window.json"
