#!/usr/bin/env bash
# Board benchmark. Reads: the board snapshot (every column with its first 20 cards) and further
# pages of one column (by number and by cursor) under wrk at 50 connections, on the --seed-bench
# 5000 board (10 columns of 500 cards). Writes: PUT /card/order into the middle of a 5,000-card
# column (--seed-bench 50000: 10 columns of 5,000), one move after another and from 10 clients at
# once. Reads are timed as clients repeat them (a reply is kept until the next write) and made
# afresh each time (a distinct address per request). Loopback only; prints figures, asserts
# nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=build/bin/vorn-service
DURATION=${BENCH_DURATION:-10s}
MOVES=${BENCH_MOVES:-500}
[[ -x $BIN ]] || { echo "build the service first (make native)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }
ulimit -n 8192 2>/dev/null || true

DATA=$(mktemp -d)
SERVICE=
stop() { [[ -n $SERVICE ]] && { kill "$SERVICE" 2>/dev/null; wait "$SERVICE" 2>/dev/null || true; }; SERVICE=; }
trap 'stop; rm -rf "$DATA"' EXIT

start() {  # cards of the bench board
  stop
  rm -rf "$DATA/db" && mkdir -p "$DATA/db"
  PORT=$(node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
  BASE="http://127.0.0.1:$PORT"
  "$BIN" --listen "127.0.0.1:$PORT" --data "$DATA/db" --seed-bench "$1" \
    --max-connections-per-address 4096 2>"$DATA/service.log" &
  SERVICE=$!
  for _ in $(seq 600); do
    curl -fsS "$BASE/api/health" >/dev/null 2>&1 && break
    sleep 0.1
  done
  # Sign in and find the bench board and its columns.
  node bench/board/board_ids.mjs "$BASE" "Bench $1" >"$DATA/ids"
  read -r TOKEN ENVIRONMENT COLUMN CURSOR <"$DATA/ids"
  cat >"$DATA/scope.lua" <<LUA
wrk.headers["Authorization"] = "Bearer $TOKEN"
LUA
  # A distinct address each time: no reply kept from an earlier request can answer it.
  cat >"$DATA/fresh.lua" <<LUA
wrk.headers["Authorization"] = "Bearer $TOKEN"
local n = 0
request = function()
  n = n + 1
  return wrk.format(nil, wrk.path .. "?_t=" .. n .. "-" .. math.random(1e9))
end
LUA
}

source bench/wrk_summary.sh

run() {  # label, path[, wrk script]
  summary "$1" "$(wrk -t2 -c50 -d"$DURATION" --latency -s "${3:-$DATA/scope.lua}" "$BASE$2")"
}

start 5000
echo "Board reads (wrk, $DURATION per run, 2 threads, 50 connections; service with 2 threads; same 2-core machine)"
run "snapshot, 10 columns x 20 cards of 500" "/api/environment/$ENVIRONMENT/board"
run "snapshot, made afresh each time" "/api/environment/$ENVIRONMENT/board" "$DATA/fresh.lua"
run "snapshot with a filter and search" \
  "/api/environment/$ENVIRONMENT/board?search=1&filters%5Bstatus%5D%5B%5D=pending"
run "column page by number (page 10 of 25)" "/api/pipeline/cards/$COLUMN?nextPage=10"
run "column page by cursor (after page 1)" "/api/pipeline/cards/$COLUMN?after=$CURSOR"
run "column page 1, made afresh each time" "/api/pipeline/cards/$COLUMN" "$DATA/fresh.lua"

start 50000
echo "PUT /card/order into the middle of a 5,000-card column ($MOVES moves)"
node bench/board/card_order.mjs "$BASE" "$TOKEN" "$ENVIRONMENT" "$MOVES"
