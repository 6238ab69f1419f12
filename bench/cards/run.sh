#!/usr/bin/env bash
# Card operations benchmark: create (POST /api/card at the head of a column), edit (PUT
# /api/card/{id}) and subtask order (PUT /api/card/{id}/subtask/order) on the 5,000-card board
# of --seed-bench, under wrk at 50 connections. Loopback only; prints figures, asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/bench_service.sh
api() {  # method, path, body
  curl -fsS -X "$1" -H "Authorization: Bearer $TOKEN" -H "X-Enterprise-Id: $ENTERPRISE_UUID" \
    -H 'Content-Type: application/json' ${3:+-d "$3"} "$BASE$2"
}
LIST=$(api GET "/api/environment/user?enterprise_id=$ENTERPRISE_ID")
ENVIRONMENT=$(node -e 'const l=JSON.parse(process.argv[1]).environments;console.log(l.find(e=>e.name===process.argv[2]).id)' "$LIST" "Bench $CARDS")
COLUMN=$(api GET "/api/environment/$ENVIRONMENT/board?per_page=1" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).pipelines[0].id))')
card_id() { node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).card_id))'; }
EDITED=$(api POST /api/card "{\"title\":\"Editada\",\"pipeline_id\":$COLUMN,\"environment_id\":$ENVIRONMENT}" | card_id)
PARENT=$(api POST /api/card "{\"title\":\"Pai\",\"pipeline_id\":$COLUMN,\"environment_id\":$ENVIRONMENT}" | card_id)
SUBTASKS=()
for i in $(seq 20); do
  SUBTASKS+=("$(api POST "/api/card/$PARENT/subtask" "{\"title\":\"Sub $i\"}" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).subtask.id))')")
done

headers="wrk.headers[\"Authorization\"] = \"Bearer $TOKEN\"
wrk.headers[\"X-Enterprise-Id\"] = \"$ENTERPRISE_UUID\"
wrk.headers[\"Content-Type\"] = \"application/json\""
cat >"$DATA/create.lua" <<LUA
$headers
wrk.method = "POST"
wrk.body = '{"title":"Nova","pipeline_id":$COLUMN,"environment_id":$ENVIRONMENT,"top":true}'
LUA
cat >"$DATA/edit.lua" <<LUA
$headers
local n = 0
request = function()
  n = n + 1
  return wrk.format("PUT", "/api/card/$EDITED", nil, '{"title":"Editada ' .. n .. '"}')
end
LUA
cat >"$DATA/order.lua" <<LUA
$headers
local ids = { $(IFS=,; echo "${SUBTASKS[*]}") }
local n = 0
request = function()
  n = n + 1
  local id = ids[(n % #ids) + 1]
  return wrk.format("PUT", "/api/card/" .. id .. "/subtask/order", nil,
    '{"to_position":' .. (n * 7 % #ids) .. ',"screen":"pending"}')
end
LUA

source bench/wrk_summary.sh
run() {  # label, script, path
  summary "$1" "$(wrk -t2 -c50 -d"$DURATION" --latency -s "$DATA/$2" "$BASE${3:-}")"
}

echo "HTTP (wrk, $DURATION per run, 2 threads, 50 connections; server with 2 threads; same 2-core machine)"
run "create POST /api/card (top of a $CARDS-card board)" create.lua /api/card
run "edit PUT /api/card/{id} (title)" edit.lua
run "subtask order PUT /api/card/{id}/subtask/order" order.lua
