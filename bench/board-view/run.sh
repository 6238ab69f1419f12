#!/usr/bin/env bash
# The board in Chromium on the --seed-bench board (10 columns; 50,000 cards so that one column
# holds 5,000): route change, long column scroll, drag, and a move seen in a second window.
set -euo pipefail
cd "$(dirname "$0")/../.."
test -x build/bin/vorn-service || { echo "build first (make build)" >&2; exit 1; }
node bench/board-view/measure.mjs
