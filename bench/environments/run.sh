#!/usr/bin/env bash
# Environments benchmark: the sidebar tree (GET /api/folder) and the resolution of an environment
# route (GET /api/environment/{uuid}/uuid) for the demo owner, under wrk at 50 connections, on the
# demo data plus one board of 5,000 cards (--seed-bench). Loopback only; prints figures, asserts
# nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/bench_service.sh
LIST=$(curl -fsS -H "Authorization: Bearer $TOKEN" "$BASE/api/environment/user?enterprise_id=$ENTERPRISE_ID")
uuid_of() {  # environment name
  node -e 'const l=JSON.parse(process.argv[1]).environments;console.log(l.find(e=>e.name===process.argv[2]).uuid)' "$LIST" "$1"
}
PRODUCT=$(uuid_of "Produto")
BENCH=$(uuid_of "Bench $CARDS")

cat >"$DATA/scope.lua" <<LUA
wrk.headers["Authorization"] = "Bearer $TOKEN"
wrk.headers["X-Enterprise-Id"] = "$ENTERPRISE_UUID"
LUA

source bench/wrk_summary.sh

run() {  # label, path
  local out
  out=$(wrk -t2 -c50 -d"$DURATION" --latency -s "$DATA/scope.lua" "$BASE$2")
  summary "$1" "$out"
}

echo "HTTP (wrk, $DURATION per run, 2 threads, 50 connections; server with 2 threads; same 2-core machine)"
run "sidebar tree GET /api/folder" "/api/folder?enterprise_id=$ENTERPRISE_ID&user_id=$USER_ID"
run "environment by uuid, demo board" "/api/environment/$PRODUCT/uuid?_t=1"
run "environment by uuid, board of $CARDS cards" "/api/environment/$BENCH/uuid?_t=1"
