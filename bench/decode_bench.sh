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
# Half binaries, half text, in 8.3-friendly copies.
[ -d "$corpus" ] || bench/corpus.py mixed "$corpus" "$megabytes"
printf '#TITLE Benchmark\n#DIR BENCH\n' > "$work/script.txt"
for m in 1 4; do
  if [ ! -f "$work/M$m.ARJ" ]; then (cd "$corpus" && arj a -m$m -r -y -z"$work/script.txt" "$work/M$m.ARJ" '*' >/dev/null); fi
done
# An installer image whose one program is a tiny one: the benchmark's archives lie
# beside it, where the installer finds them.
mkdir -p "$work/tiny"
echo tiny > "$work/tiny/TINY.TXT"
printf '#TITLE Tiny\n#DIR TINY\n' > "$work/tiny.scr"
"$bin/kelpack" create --quiet --script "$work/tiny.scr" "$work/TINY.ARJ" "$work/tiny" >/dev/null
"$bin/kelpack" image --output "$work/SETUP.EXE" "$work/TINY.ARJ" >/dev/null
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
