#!/usr/bin/env bash
# Starts the local service with demo data on loopback, then the desktop window.
set -euo pipefail
cd "$(dirname "$0")/.."
LISTEN=${VORN_LISTEN:-127.0.0.1:8787}
DATA=${VORN_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/vorn-service}
mkdir -p "$DATA"

build/bin/vorn-service --listen "$LISTEN" --data "$DATA" --seed-demo &
service=$!
trap 'kill $service 2>/dev/null; wait $service 2>/dev/null' EXIT INT TERM
for _ in $(seq 100); do
  curl -fsS "http://$LISTEN/api/health" >/dev/null 2>&1 && break
  kill -0 $service 2>/dev/null || { echo "the local service failed to start" >&2; exit 1; }
  sleep 0.1
done

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display found: the desktop window cannot open here."
  echo "The local service is running; open http://$LISTEN/ in a browser (Ctrl+C stops it)."
  wait $service
else
  build/bin/vorn
fi
