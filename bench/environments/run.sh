#!/usr/bin/env bash
# Environments benchmark: the sidebar tree (GET /api/folder) and the resolution of an environment
# route (GET /api/environment/{uuid}/uuid) for the demo owner, under wrk at 50 connections, on the
# demo data plus one board of 5,000 cards (--seed-bench). Loopback only; prints figures, asserts
# nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=build/bin/vorn-service
DURATION=${BENCH_DURATION:-10s}
CARDS=${BENCH_CARDS:-5000}
[[ -x $BIN ]] || { echo "build the service first (make native)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }
ulimit -n 8192 2>/dev/null || true

DATA=$(mktemp -d)
PORT=$(node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
BASE="http://127.0.0.1:$PORT"
"$BIN" --listen "127.0.0.1:$PORT" --data "$DATA" --seed-bench "$CARDS" \
  --max-connections-per-address 4096 2>"$DATA/service.log" &
SERVICE=$!
trap 'kill $SERVICE 2>/dev/null; wait $SERVICE 2>/dev/null; rm -rf "$DATA"' EXIT
for _ in $(seq 300); do
  curl -fsS "$BASE/api/health" >/dev/null 2>&1 && break
  sleep 0.1
done

SIGNIN='{"email":"demo@vorn.local","password":"vorn-demo-2026","lang":"pt-BR"}'
REPLY=$(curl -fsS -X POST -H 'Content-Type: application/json' -d "$SIGNIN" "$BASE/api/auth")
read -r TOKEN USER_ID < <(node -e 'const r=JSON.parse(process.argv[1]);console.log(r.token, r.user.id)' "$REPLY")
ORG=$(curl -fsS -H "Authorization: Bearer $TOKEN" "$BASE/api/enterprise/user?user_id=$USER_ID")
read -r ENTERPRISE_ID ENTERPRISE_UUID < <(node -e 'const e=JSON.parse(process.argv[1]).enterprises[0];console.log(e.id, e.uuid)' "$ORG")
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
