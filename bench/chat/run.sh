#!/usr/bin/env bash
# Chat in the real interface: send → shown in the other window (500 messages), and a
# 10,000-message conversation opened and scrolled back through 20 pages (frame times).
# Prints figures, asserts nothing. The built interface talks to port 8787, so this uses it.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -x build/bin/vorn-service ]] || { echo "build the service first (make native)" >&2; exit 1; }
[[ -f build/interface/index.html ]] || { echo "build the interface first (make interface)" >&2; exit 1; }
node bench/chat/measure.mjs
