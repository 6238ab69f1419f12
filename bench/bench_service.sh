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

source bench/local_service.sh
DATA=$(mktemp -d)
trap 'stop_service; rm -rf "$DATA"' EXIT
start_service "$DATA" --seed-bench "$CARDS"

SIGNIN='{"email":"demo@vorn.local","password":"vorn-demo-2026","lang":"pt-BR"}'
REPLY=$(curl -fsS -X POST -H 'Content-Type: application/json' -d "$SIGNIN" "$BASE/api/auth")
read -r TOKEN USER_ID < <(node -e 'const r=JSON.parse(process.argv[1]);console.log(r.token, r.user.id)' "$REPLY")
ORG=$(curl -fsS -H "Authorization: Bearer $TOKEN" "$BASE/api/enterprise/user?user_id=$USER_ID")
read -r ENTERPRISE_ID ENTERPRISE_UUID < <(node -e 'const e=JSON.parse(process.argv[1]).enterprises[0];console.log(e.id, e.uuid)' "$ORG")
