#!/usr/bin/env bash
# The board on the --seed-bench board (10 columns; 50,000 cards so that one column holds 5,000),
# in Chromium and in the desktop window under Xvfb: route change, long column scroll, drag, and a
# move made by another member shown in the window; figures printed side by side.
set -euo pipefail
exec "$(dirname "$0")/../side_by_side.sh" board-view
