#!/usr/bin/env bash
# Relation values on the board: the snapshot and a column page of the --seed-bench 5000 board
# (10 columns of 500 cards) whose first pages hold a relation value on every card (200 values,
# pointing into a private environment), read under wrk at 50 connections by the owner (who may
# read every related card) and by a member who may not (every value comes restricted), each
# repeated (a reply is kept until the next write) and made afresh (a distinct address per
# request). VORN_SERVICE names another service binary to compare with. Loopback only; prints
# figures, asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${VORN_SERVICE:-build/bin/vorn-service}
DURATION=${BENCH_DURATION:-10s}
[[ -x $BIN ]] || { echo "build the service first (make native)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }
ulimit -n 8192 2>/dev/null || true

source bench/local_service.sh
source bench/wrk_summary.sh
DATA=$(mktemp -d)
trap 'stop_service; rm -rf "$DATA"' EXIT

start_service "$DATA" --seed-bench 5000
node bench/relations/relate.mjs "$BASE" "Bench 5000" >"$DATA/ids"
read -r OWNER MEMBER ENVIRONMENT COLUMN <"$DATA/ids"
for who in OWNER MEMBER; do
  wrk_scripts "$DATA/$who" "${!who}"
done

run() {  # label, path, script
  summary "$1" "$(wrk -t2 -c50 -d"$DURATION" --latency -s "$3" "$BASE$2")"
}

echo "Relation values on the board ($BIN; wrk, $DURATION per run, 2 threads, 50 connections)"
for who in OWNER MEMBER; do
  reader=$([[ $who == OWNER ]] && echo "owner, titles named" || echo "member, restricted")
  run "snapshot, $reader" "/api/environment/$ENVIRONMENT/board" "$DATA/$who-kept.lua"
  run "snapshot made afresh, $reader" "/api/environment/$ENVIRONMENT/board" "$DATA/$who-fresh.lua"
  run "column page 1 made afresh, $reader" "/api/pipeline/cards/$COLUMN" "$DATA/$who-fresh.lua"
done
