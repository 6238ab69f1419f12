#!/usr/bin/env bash
# Host cold start and memory against Debian's Chromium in --app mode on the same built bundle.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/desktop-session.sh "$0" "$@"
test -x build/bin/vorn || { echo "build the host first (make build)" >&2; exit 1; }
node bench/host/measure.mjs
