#!/usr/bin/env bash
# The card detail in Chromium on the demo data: click on a card face → detail painted, with and
# without the hover prefetch; scrolling a history of 1,000 lines.
set -euo pipefail
cd "$(dirname "$0")/../.."
test -x build/bin/vorn-service || { echo "build first (make build)" >&2; exit 1; }
node bench/card-detail/measure.mjs
