#!/usr/bin/env bash
# Signature verification throughput of a 100 MB update archive: the host's verifier against
# `minisign -V` on the same file and signature, in one run. Prints MB/s (best of several runs,
# each a fresh process that reads the file, so both pay the same start-up and I/O).
set -euo pipefail
cd "$(dirname "$0")/../.."

SIZE_MB=${SIZE_MB:-100}
RUNS=${RUNS:-7}
BUILD_DIR=${BUILD_DIR:-build/cmake}

command -v minisign >/dev/null || { echo "minisign is not installed (make deps)"; exit 1; }
if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target vorn_updater_verify >/dev/null
VERIFY=$BUILD_DIR/host/updater/vorn_updater_verify

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c "${SIZE_MB}M" /dev/urandom >"$work/update.tar.gz"
minisign -G -W -p "$work/bench.pub" -s "$work/bench.sec" >/dev/null
minisign -S -s "$work/bench.sec" -m "$work/update.tar.gz" -x "$work/hashed.sig" \
  -t "benchmark archive" >/dev/null
minisign -S -l -s "$work/bench.sec" -m "$work/update.tar.gz" -x "$work/legacy.sig" \
  -t "benchmark archive" >/dev/null
cat "$work/update.tar.gz" >/dev/null  # warm the page cache for both contenders

# Wall time of one run in nanoseconds.
time_ns() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "verification failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo $((end - start))
}

mbps() { awk -v mb="$SIZE_MB" -v ns="$1" 'BEGIN { printf "%.0f", mb / (ns / 1e9) }'; }

printf 'Verification of a %d MB archive, best of %d runs\n' "$SIZE_MB" "$RUNS"
printf '%-10s %-28s %10s %12s\n' variant verifier "MB/s" "time (ms)"
for variant in hashed legacy; do
  sig=$work/$variant.sig
  # Alternate the two so that load from other work on the machine hits both alike.
  ours=0 theirs=0
  for ((i = 0; i < RUNS; i++)); do
    t=$(time_ns "$VERIFY" "$work/update.tar.gz" "$sig" "$work/bench.pub")
    ((ours == 0 || t < ours)) && ours=$t
    t=$(time_ns minisign -V -q -p "$work/bench.pub" -m "$work/update.tar.gz" -x "$sig")
    ((theirs == 0 || t < theirs)) && theirs=$t
  done
  printf '%-10s %-28s %10s %12d\n' "$variant" "vorn_updater_verify" "$(mbps "$ours")" \
    $((ours / 1000000))
  printf '%-10s %-28s %10s %12d\n' "$variant" "minisign -V" "$(mbps "$theirs")" \
    $((theirs / 1000000))
done
