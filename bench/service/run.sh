#!/usr/bin/env bash
# Service benchmark: signed-in GET and POST /api/auth throughput and latency under wrk at 50 and
# 200 connections, then push fan-out from one publish to 1,000 subscribed sockets. Loopback only;
# prints figures, asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=build/bin/vorn-service
DURATION=${BENCH_DURATION:-10s}
[[ -x $BIN ]] || { echo "build the service first (make native)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }
ulimit -n 8192 2>/dev/null || true

source bench/local_service.sh
DATA=$(mktemp -d)
trap 'stop_service; rm -rf "$DATA"' EXIT
start_service "$DATA" --seed-demo

SIGNIN='{"email":"demo@vorn.local","password":"vorn-demo-2026","lang":"pt-BR"}'
REPLY=$(curl -fsS -X POST -H 'Content-Type: application/json' -d "$SIGNIN" "$BASE/api/auth")
TOKEN=$(node -e 'console.log(JSON.parse(process.argv[1]).token)' "$REPLY")
USER_ID=$(node -e 'console.log(JSON.parse(process.argv[1]).user.id)' "$REPLY")

cat >"$DATA/get.lua" <<LUA
wrk.headers["Authorization"] = "Bearer $TOKEN"
LUA
cat >"$DATA/auth.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '$SIGNIN'
LUA

summary() {  # label, wrk output
  local label=$1 out=$2
  local rps p50 p99 errors
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out" | tr '\n' ' ')
  printf '%-44s %10s req/s   p50 %-9s p99 %-9s %s\n' "$label" "$rps" "$p50" "$p99" "$errors"
}

echo "HTTP (wrk, $DURATION per run, 2 threads; server with 2 threads; same 2-core machine)"
for c in 50 200; do
  out=$(wrk -t2 -c$c -d"$DURATION" --latency -s "$DATA/get.lua" "$BASE/api/user/$USER_ID")
  summary "signed-in GET /api/user/{id}, $c connections" "$out"
done
for c in 50 200; do
  out=$(wrk -t2 -c$c -d"$DURATION" --timeout 30s --latency -s "$DATA/auth.lua" "$BASE/api/auth")
  summary "POST /api/auth (argon2id), $c connections" "$out"
  # Wait until sign-ins still in flight from the closed connections are done (the pool is
  # first-in, first-out, so one more sign-in returns after them).
  curl -fsS -m 120 -o /dev/null -X POST -H 'Content-Type: application/json' -d "$SIGNIN" "$BASE/api/auth" || true
done

echo
echo "Push fan-out (one HTTP publish -> 1,000 sockets on one private channel)"
node bench/service/fanout.mjs "$PORT" "$DATA/db/push-secret" "$USER_ID"
