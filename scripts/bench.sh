#!/usr/bin/env bash
# Runs every benchmark under bench/ (each bench/<name>/run.sh prints its own figures).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
for b in bench/*/run.sh; do
  [[ -f $b ]] || continue
  echo "== ${b%/run.sh}"
  bash "$b" || { echo "benchmark $b failed" >&2; status=1; }
done
exit $status
