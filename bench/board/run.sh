#!/usr/bin/env bash
# Board benchmark, on the --seed-bench 5000 board (10 columns of 500 cards) for reads and the
# --seed-bench 50000 board (10 columns of 5,000) for moves.
#
# Saturation (closed loop: wrk, or node for the moves): each of 50 connections sends again as soon
# as it is answered, so latency is about connections / throughput. Reads are timed as clients
# repeat them (a reply is kept until the next write) and made afresh each time (a distinct
# address per request).
#
# Offered load (open loop: build/bin/vorn-loadgen): 50 connections send at a fixed rate whatever
# the answers do, each request timed from its scheduled send (no coordinated omission), first at
# $RATE/s, then the highest rate whose p99 stays within 5 ms.
#
# The service and the load run on separate CPUs when the machine has four or more (taskset), as
# other work on the machine shares them. Loopback only; prints figures, asserts nothing.
# VORN_SERVICE=path runs another build of the service (to compare two builds on one machine).
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${VORN_SERVICE:-build/bin/vorn-service}
LOADGEN=build/bin/vorn-loadgen
DURATION=${BENCH_DURATION:-10s}
STEP_SECONDS=${BENCH_STEP_SECONDS:-3}
RATE=${BENCH_RATE:-250}
MOVES=${BENCH_MOVES:-500}
[[ -x $BIN && -x $LOADGEN ]] || { echo "build the service and the load generator first (make native)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }
ulimit -n 8192 2>/dev/null || true

CPUS=$(nproc)
if ((CPUS >= 4)); then
  SERVICE_CPUS="$((CPUS - 2)),$((CPUS - 1))"
  LOAD_CPUS="$((CPUS - 4)),$((CPUS - 3))"
  ON_SERVICE=(taskset -c "$SERVICE_CPUS")
  ON_LOAD=(taskset -c "$LOAD_CPUS")
  PLACE="service pinned to CPUs $SERVICE_CPUS, load to CPUs $LOAD_CPUS of $CPUS"
else
  ON_SERVICE=()
  ON_LOAD=()
  PLACE="service and load share the machine's $CPUS CPUs"
fi

source bench/local_service.sh
source bench/wrk_summary.sh
DATA=$(mktemp -d)
trap 'stop_service; rm -rf "$DATA"' EXIT

start() {  # cards of the bench board
  start_service "$DATA" --seed-bench "$1"
  # Sign in and find the bench board and its columns.
  node bench/board/board_ids.mjs "$BASE" "Bench $1" >"$DATA/ids"
  read -r TOKEN ENVIRONMENT COLUMN CURSOR <"$DATA/ids"
  wrk_scripts "$DATA/owner" "$TOKEN"
}

saturate() {  # label, path[, wrk script]
  summary "$1" "$("${ON_LOAD[@]}" wrk -t2 -c50 -d"$DURATION" --latency -s "${3:-$DATA/owner-kept.lua}" "$BASE$2")"
}

offer() {  # label, path, loadgen options...
  local label=$1 path=$2
  shift 2
  echo "$label"
  "${ON_LOAD[@]}" "$LOADGEN" --url "$BASE$path" -H "Authorization: Bearer $TOKEN" -c 50 \
    --rate "$RATE" --duration "$STEP_SECONDS" --warmup 0.5 --max-rate-p99 5 --steps 3 "$@" |
    sed 's/^/    /'
}

start 5000
SNAPSHOT="/api/environment/$ENVIRONMENT/board"
PAGE="/api/pipeline/cards/$COLUMN"
echo "Board reads, saturation (wrk, closed loop, $DURATION per run, 2 threads, 50 connections; service with its default 2 threads; $PLACE)"
saturate "snapshot, 10 columns x 20 cards of 500" "$SNAPSHOT"
saturate "snapshot, made afresh each time" "$SNAPSHOT" "$DATA/owner-fresh.lua"
saturate "snapshot with a filter and search" "$SNAPSHOT?search=1&filters%5Bstatus%5D%5B%5D=pending"
saturate "column page by number (page 10 of 25)" "$PAGE?nextPage=10"
saturate "column page by cursor (after page 1)" "$PAGE?after=$CURSOR"
saturate "column page 1, made afresh each time" "$PAGE" "$DATA/owner-fresh.lua"
echo
echo "Board reads, offered load (vorn-loadgen, open loop, 50 connections, ${STEP_SECONDS}s per rate," \
  "latency from each request's scheduled send; $RATE/s is 5 a second from each of 50 users)"
offer "snapshot, repeated" "$SNAPSHOT"
offer "snapshot, made afresh each time" "$SNAPSHOT" --unique
offer "column page by number (page 10 of 25), made afresh each time" "$PAGE?nextPage=10" --unique
offer "column page by cursor (after page 1), made afresh each time" "$PAGE?after=$CURSOR" --unique

start 50000
echo
echo "PUT /card/order into the middle of a 5,000-card column, saturation ($MOVES moves; node, closed loop)"
"${ON_LOAD[@]}" node bench/board/card_order.mjs "$BASE" "$TOKEN" "$ENVIRONMENT" "$MOVES"
node bench/board/move_bodies.mjs "$BASE" "$TOKEN" "$ENVIRONMENT" 4000 >"$DATA/moves"
MOVE=(--method PUT -H "Content-Type: application/json" --bodies "$DATA/moves")
printf '%-52s ' "10 connections at once (vorn-loadgen, ${STEP_SECONDS}s)"
"${ON_LOAD[@]}" "$LOADGEN" --url "$BASE/api/card/order" -H "Authorization: Bearer $TOKEN" -c 10 \
  --duration "$STEP_SECONDS" --warmup 0.5 "${MOVE[@]}"
echo
echo "PUT /card/order, offered load (vorn-loadgen, open loop, 50 connections, ${STEP_SECONDS}s per rate;" \
  "cards of another column moved to within 1,000 of the middle)"
offer "moves" /api/card/order "${MOVE[@]}"
