# Sourced by the wrk benchmarks of the demo owner: checks the tools, starts the service on a free
# loopback port with the demo data plus one board of $CARDS cards (--seed-bench), stops it on exit,
# and signs in. Leaves BIN, DURATION, CARDS, DATA, BASE, TOKEN, USER_ID, ENTERPRISE_ID and
# ENTERPRISE_UUID set.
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
