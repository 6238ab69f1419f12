# Sourced by the shell benchmarks that run the service (the shell side of local_service.mjs).
# `start_service DIR OPTIONS...` stops the one started before, then starts $BIN on a free loopback
# port with a fresh database in DIR/db, its log in DIR/service.log and OPTIONS after the usual
# ones, behind ${ON_SERVICE[@]} when that is set (a CPU pinning), and waits for /api/health; it
# leaves PORT, BASE and SERVICE set. `stop_service` ends it and waits for it.
BIN=${BIN:-build/bin/vorn-service}
SERVICE=

stop_service() {
  [[ -n $SERVICE ]] && { kill "$SERVICE" 2>/dev/null; wait "$SERVICE" 2>/dev/null || true; }
  SERVICE=
}

start_service() {
  local dir=$1
  shift
  stop_service
  rm -rf "$dir/db"
  PORT=$(node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
  BASE="http://127.0.0.1:$PORT"
  ${ON_SERVICE[@]+"${ON_SERVICE[@]}"} "$BIN" --listen "127.0.0.1:$PORT" --data "$dir/db" \
    --max-connections-per-address 4096 "$@" 2>"$dir/service.log" &
  SERVICE=$!
  for _ in $(seq 600); do
    curl -fsS "$BASE/api/health" >/dev/null 2>&1 && break
    sleep 0.1
  done
}
