#!/usr/bin/env bash
# The card detail on the demo data, in Chromium and in the desktop window under Xvfb: click on a
# card face → detail painted, with and without the hover prefetch; scrolling a history of 1,000
# lines; figures printed side by side.
set -euo pipefail
exec "$(dirname "$0")/../side_by_side.sh" card-detail
