#!/usr/bin/env bash
# Decoding speed: kelpack test beside 7zz t and arj t on the same large archives
# (methods 1 and 4) of mixed binaries and text, in one run. Prints MB/s of output.
#   bench/decode_bench.sh [WORKDIR] [MEGABYTES]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/bench}
megabytes=${2:-150}
kelpack=${KELPACK:-build/kelpack}
mkdir -p "$work"
corpus=$work/corpus
if [ ! -d "$corpus" ]; then
  mkdir -p "$corpus"
  # Half binaries, half text, in 8.3-friendly copies.
  python3 - "$corpus" "$megabytes" <<'PY'
import os, sys, shutil
out, mb = sys.argv[1], int(sys.argv[2])
limit = mb * 1024 * 1024
def walk(roots, share):
    total = 0
    n = 0
    for root in roots:
        for dirpath, _, files in os.walk(root):
            for f in sorted(files):
                p = os.path.join(dirpath, f)
                if os.path.islink(p) or not os.path.isfile(p): continue
                size = os.path.getsize(p)
                if size == 0 or size > 8 * 1024 * 1024: continue
                if total + size > share: return
                n += 1
                sub = os.path.join(out, f"D{n // 500:03d}")
                os.makedirs(sub, exist_ok=True)
                shutil.copyfile(p, os.path.join(sub, f"F{n:05d}.DAT"))
                total += size
walk(["/usr/bin", "/usr/lib/x86_64-linux-gnu", "/usr/libexec", "/usr/lib"], limit // 2)
walk(["/usr/share/doc", "/usr/include", "/usr/share/perl", "/usr/share/man", "/usr/share"], limit)
PY
fi
for m in 1 4; do
  if [ ! -f "$work/m$m.arj" ]; then (cd "$corpus" && arj a -m$m -r -y "../m$m.arj" '*' >/dev/null); fi
done
bytes=$(du -sb "$corpus" | cut -f1)
mb=$(python3 -c "print($bytes / 1e6)")
echo "corpus: $mb MB of output per archive ($(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs))"
rate() {  # label command...
  local label=$1; shift
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  python3 -c "t=$end-$start; print(f'  {\"$label\":<22} {t:7.3f} s  {$mb/t:8.1f} MB/s')"
}
for m in 1 4; do
  echo "method $m ($(du -h "$work/m$m.arj" | cut -f1) packed):"
  rate "kelpack test" "$kelpack" test "$work/m$m.arj"
  if [ -x "${KELPACK_FAST:-}" ]; then rate "kelpack test (fast)" "$KELPACK_FAST" test "$work/m$m.arj"; fi
  rate "7zz t" 7zz t "$work/m$m.arj"
  rate "arj t" arj t "$work/m$m.arj"
done
