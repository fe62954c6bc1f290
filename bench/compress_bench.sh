#!/usr/bin/env bash
# Compression beside the ARJ archiver on the same tree: size and time of
# kelpack create and arj a for methods 1 and 4, in one run.
#   bench/compress_bench.sh [WORKDIR] [MEGABYTES]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/bench}
megabytes=${2:-150}
kelpack=${KELPACK:-build/kelpack}
# The corpus is the decoding benchmark's: half binaries, half text.
[ -d "$work/corpus" ] || bench/decode_bench.sh "$work" "$megabytes" >/dev/null
corpus=$work/corpus
bytes=$(du -sb "$corpus" | cut -f1)
echo "corpus: $((bytes / 1000000)) MB ($(nproc) cores)"
measure() {  # label output command...
  local label=$1 output=$2; shift 2
  rm -f "$output"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  python3 -c "import os; t=$end-$start; s=os.path.getsize('$output'); print(f'  {\"$label\":<20} {t:7.2f} s  {$bytes/1e6/t:7.1f} MB/s  {s:>11} bytes  ratio {s/$bytes:.3f}')"
}
for m in 1 2 3 4; do
  echo "method $m:"
  measure "kelpack create" "$work/k$m.arj" "$kelpack" create --method $m "$work/k$m.arj" "$corpus"
  measure "arj a" "$work/a$m.arj" sh -c "cd '$corpus' && arj a -m$m -r -y '../a$m.arj' '*'"
done
