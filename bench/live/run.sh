#!/usr/bin/env bash
# Live channel latency: from the service's broadcast (a publish through its HTTP API) to the
# interface's handler running in a signed-in Chromium page, over 1,000 events on loopback.
# Prints figures, asserts nothing. The built interface talks to port 8787, so this uses it.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -x build/bin/vorn-service ]] || { echo "build the service first (make native)" >&2; exit 1; }
[[ -f build/interface/index.html ]] || { echo "build the interface first (make interface)" >&2; exit 1; }
node bench/live/measure.mjs
