#!/usr/bin/env bash
# Memory of the desktop window against Debian's Chromium in --app mode, both showing the
# --seed-bench board with one column scrolled to its end. Both talk to port 8787, shared by
# everybody: the run holds the port's lock, as the other benchmarks' window halves do.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/desktop-session.sh "$0" "$@"
test -x build/bin/vorn -a -x build/bin/vorn-service || { echo "build first (make build)" >&2; exit 1; }
flock /tmp/vorn-8787.lock node bench/memory/measure.mjs
