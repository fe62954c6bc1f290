#!/usr/bin/env bash
# Packing beside the ARJ archiver, side by side in one run, on three trees: the
# decoding benchmark's mixed tree, plain text only, and binaries only.
#   - size and wall time of arj a -m1 and -m4, kelpack create --method 1 and 4
#     (quick) and with --best on all cores;
#   - kelpack test (fast decoders, all cores) on the quick and the --best
#     archives of the mixed tree, in MB/s of output.
# Sizes are exact; times are the best of REPEAT runs (default 3) and only
# indicative on a shared machine. KELPACK_BEFORE=path times an older kelpack's
# quick mode beside this one.
#   bench/compress_bench.sh [WORKDIR] [MEGABYTES]
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(realpath -m "${1:-build/bench}")
megabytes=${2:-150}
repeat=${REPEAT:-3}
kelpack=$(realpath "${KELPACK:-build/kelpack}")
before=${KELPACK_BEFORE:-}
mkdir -p "$work"
# The mixed tree is the decoding benchmark's corpus; text and binaries a third of
# its size each.
[ -d "$work/corpus" ] || bench/corpus.py mixed "$work/corpus" "$megabytes"
[ -d "$work/text" ] || bench/corpus.py text "$work/text" $((megabytes / 3))
[ -d "$work/bin" ] || bench/corpus.py bin "$work/bin" $((megabytes / 3))
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs); load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "times: best of $repeat runs"

seconds() {  # output command...: the best wall time of the command, which writes output ("": none)
  local output=$1; shift
  local best=999999
  for _ in $(seq "$repeat"); do
    [ -z "$output" ] || rm -f "$output"
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    best=$(python3 -c "print(min($best, $end - $start))")
  done
  echo "$best"
}
row() {  # label seconds output reference_seconds reference_output
  python3 - "$@" <<'PY'
import os, sys
label, t, out, rt, rout = sys.argv[1], float(sys.argv[2]), sys.argv[3], float(sys.argv[4]), sys.argv[5]
s, r = os.path.getsize(out), os.path.getsize(rout)
print(f"    {label:<24} {s:>11} bytes {100 * (s - r) / r:+7.2f}%  {t:7.2f} s  {t / rt:5.2f}x")
PY
}
archive_of() {  # tree name: where the archive of the tree goes
  echo "$work/out-$(basename "$1")-$2.arj"
}
for tree in "$work/corpus" "$work/text" "$work/bin"; do
  bytes=$(du -sb "$tree" | cut -f1)
  echo "$(basename "$tree"): $((bytes / 1000000)) MB in $(find "$tree" -type f | wc -l) files (size and time beside arj a)"
  for m in 1 4; do
    ref=$(archive_of "$tree" "arj$m")
    rt=$(seconds "$ref" sh -c "cd '$tree' && arj a -m$m -r -y '$ref' '*'")
    echo "  method $m:"
    row "arj a -m$m" "$rt" "$ref" "$rt" "$ref"
    if [ -n "$before" ]; then
      out=$(archive_of "$tree" "before$m")
      row "kelpack before" "$(seconds "$out" "$before" create --method $m "$out" "$tree")" "$out" "$rt" "$ref"
    fi
    out=$(archive_of "$tree" "quick$m")
    row "kelpack create" "$(seconds "$out" "$kelpack" create --method $m "$out" "$tree")" "$out" "$rt" "$ref"
    out=$(archive_of "$tree" "best$m")
    row "kelpack create --best" "$(seconds "$out" "$kelpack" create --best --method $m "$out" "$tree")" "$out" "$rt" "$ref"
  done
done
echo "decoding the mixed tree's archives (kelpack test, fast decoders, all cores):"
mb=$(python3 -c "print($(du -sb "$work/corpus" | cut -f1) / 1e6)")
for m in 1 4; do
  for kind in quick best; do
    a=$(archive_of "$work/corpus" "$kind$m")
    t=$(seconds "" "$kelpack" test "$a")
    python3 -c "print(f'    method $m $kind: {$mb / $t:8.0f} MB/s  ({$t:.2f} s)')"
  done
done
