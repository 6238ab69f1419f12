#!/usr/bin/env bash
# Host cold start and memory against Debian's Chromium in --app mode on the same built bundle.
set -euo pipefail
cd "$(dirname "$0")/../.."
# A desktop session always has a display and a session bus; give both programs the same.
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  exec dbus-run-session -- bash "$0" "$@"
fi
test -x build/bin/vorn || { echo "build the host first (make build)" >&2; exit 1; }
node bench/host/measure.mjs
