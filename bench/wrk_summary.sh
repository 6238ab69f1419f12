# Sourced by the benchmarks that run wrk: summary LABEL WRK_OUTPUT prints one line of figures
# (requests per second, p50, p99, and wrk's error counts when there were any); wrk_scripts PREFIX
# TOKEN writes the wrk scripts of a reader signed in with TOKEN: PREFIX-kept.lua sends the same
# request each time, PREFIX-fresh.lua gives each a distinct address, so that no reply kept from an
# earlier request can answer it.
summary() {
  local label=$1 out=$2
  local rps p50 p99 errors
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out" | tr '\n' ' ')
  printf '%-52s %10s req/s   p50 %-9s p99 %-9s %s\n' "$label" "$rps" "$p50" "$p99" "$errors"
}

wrk_scripts() {
  local prefix=$1 token=$2
  cat >"$prefix-kept.lua" <<LUA
wrk.headers["Authorization"] = "Bearer $token"
LUA
  cat >"$prefix-fresh.lua" <<LUA
wrk.headers["Authorization"] = "Bearer $token"
local n = 0
request = function()
  n = n + 1
  return wrk.format(nil, wrk.path .. "?_t=" .. n .. "-" .. math.random(1e9))
end
LUA
}
