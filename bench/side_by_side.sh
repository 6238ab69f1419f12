#!/usr/bin/env bash
# Shared by the benchmarks measured in Chromium and in the desktop window under Xvfb:
# `bench/side_by_side.sh NAME` runs bench/NAME/measure.mjs on each target, then prints both sets
# of figures with bench/NAME/report.mjs (a half that fails shows as "n/a"). The window's
# interface talks to port 8787, shared by everybody: that half runs under the port's lock.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/desktop-session.sh "$0" "$@"
name=$1
test -x build/bin/vorn -a -x build/bin/vorn-service || { echo "build first (make build)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node "bench/$name/measure.mjs" chromium "$out/chromium.json" ||
  echo "the Chromium half failed" >&2
flock /tmp/vorn-8787.lock node "bench/$name/measure.mjs" window "$out/window.json" ||
  echo "the desktop window half failed" >&2
node "bench/$name/report.mjs" "$out/chromium.json" "$out/window.json"
