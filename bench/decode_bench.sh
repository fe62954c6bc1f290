#!/usr/bin/env bash
# Decoding and installing speed beside 7-Zip and arj on the same large archives
# (methods 1 and 4) of mixed binaries and text, in one run:
#   - MB/s of output for kelpack test (fast decoders on all cores and on one
#     thread, clear decoders), 7zz t and arj t;
#   - wall time of kelinst IMAGE -F NAME beside 7zz x extracting the same archive
#     (the files of the run before removed, and the disk synced, untimed);
#   - the largest resident set of each. Each figure is the best of five runs.
#   bench/decode_bench.sh [WORKDIR] [MEGABYTES]
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(realpath -m "${1:-build/bench}")
megabytes=${2:-150}
bin=$(realpath build)
mkdir -p "$work"
corpus=$work/corpus
if [ ! -d "$corpus" ]; then
  mkdir -p "$corpus"
  # Half binaries, half text, in 8.3-friendly copies.
  python3 - "$corpus" "$megabytes" <<'PY'
import os, sys, shutil
out, mb = sys.argv[1], int(sys.argv[2])
limit = mb * 1024 * 1024
n = 0
def walk(roots, share):
    global n
    total = 0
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
walk(["/usr/share/doc", "/usr/include", "/usr/share/perl", "/usr/share/man", "/usr/share"], limit // 2)
PY
fi
printf '#TITLE Benchmark\n#DIR BENCH' > "$work/script.txt"  # no final line end: it would stay in DIR
for m in 1 4; do
  if [ ! -f "$work/M$m.ARJ" ]; then (cd "$corpus" && arj a -m$m -r -y -z"$work/script.txt" "$work/M$m.ARJ" '*' >/dev/null); fi
done
# An installer image with no program of its own: the archives lie beside it.
"$bin/kelpack" image --output "$work/SETUP.EXE" "$work/M1.ARJ" >/dev/null
python3 - "$work/SETUP.EXE" <<'PY'
import sys
# keep only RESOURCE.ARJ: one payload entry
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
loc = b[24] | (b[25] << 8)
d = int.from_bytes(b[loc + 6:loc + 10], 'little')
size = int.from_bytes(b[d + 26:d + 30], 'little')
b[loc + 10] = 1; b[loc + 11] = 0
open(p, 'wb').write(bytes(b[:d + 43 + size]))
PY
bytes=$(du -sb "$corpus" | cut -f1)
mb=$(python3 -c "print($bytes / 1e6)")
echo "corpus: $(python3 -c "print(round($mb))") MB of output per archive; $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
prepare=true  # run before each timed run, outside the timing
measure() {  # label unit command...  (unit: rate or time)
  local label=$1 unit=$2; shift 2
  local best=999999 rss=0
  for _ in 1 2 3 4 5; do
    eval "$prepare"
    /usr/bin/time -o "$work/time.txt" -f '%e %M' "$@" </dev/null >/dev/null 2>&1 || true
    local out t m
    out=$(tail -1 "$work/time.txt")
    t=${out% *}
    m=${out#* }
    best=$(python3 -c "print(min($best, $t))"); rss=$m
  done
  if [ "$unit" = rate ]; then
    python3 -c "t=max($best, 0.001); print(f'  {\"$label\":<30} {t:6.2f} s {$mb/t:8.0f} MB/s  {$rss/1024:6.1f} MB resident')"
  else
    python3 -c "t=max($best, 0.001); print(f'  {\"$label\":<30} {t:6.2f} s wall            {$rss/1024:6.1f} MB resident')"
  fi
}
for m in 1 4; do
  echo "method $m ($(du -h "$work/M$m.ARJ" | cut -f1) packed), decoding:"
  measure "kelpack test (fast)" rate "$bin/kelpack" test "$work/M$m.ARJ"
  measure "kelpack test (fast, 1 thread)" rate "$bin/kelpack" test --threads 1 "$work/M$m.ARJ"
  measure "kelpack test (clear)" rate "$bin/kelpack" test --clear "$work/M$m.ARJ"
  measure "7zz t" rate 7zz t "$work/M$m.ARJ"
  measure "arj t" rate arj t "$work/M$m.ARJ"
  echo "method $m, installing (the files of the run before are removed untimed):"
  mkdir -p "$work/install" "$work/7z-out"
  prepare="rm -rf '$work/install/KEL'; sync"
  measure "kelinst -F M$m" time env -C "$work/install" KEL_DRIVE_C="$work/install" "$bin/kelinst" "$work/SETUP.EXE" -F M$m
  prepare="rm -rf '$work/7z-out'; mkdir -p '$work/7z-out'; sync"
  measure "7zz x" time 7zz x -y -o"$work/7z-out" "$work/M$m.ARJ"
  prepare=true
  cmp -s "$work/install/KEL/BENCH/D000/F00001.DAT" "$work/7z-out/D000/F00001.DAT" && echo "  (same files written)" || echo "  (OUTPUT DIFFERS)"
done
