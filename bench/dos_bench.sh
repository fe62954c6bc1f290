#!/usr/bin/env bash
# The DOS engine's unpacking speed in DOSBox with a fixed clock ([cpu] core=normal,
# cycles=fixed N: the emulated machine's speed, so the figure does not move with
# the host's load as long as the host keeps up). For 3000 (a 386SX-16), 10000 and
# 30000 cycles (a 486) and methods 1 and 4: SETUP.EXE -F installs an archive made
# by Debian's arj from a tree of binaries and plain text; beside it FreeDOS's
# COMMAND.COM copies the same files (COMMAND.COM /C COPY, one call a folder).
# Each time is the best of REPEAT runs (default 3) less the best of an empty
# DOSBox run at the same clock; printed as KB/s of output and as the install's
# time over the copy's.
#   bench/dos_bench.sh [WORKDIR] [MEGABYTES]   (default build/dos-bench, 2)
#   CYCLES="3000 10000" METHODS="1" REPEAT=1 bench/dos_bench.sh   for a quick look
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(realpath -m "${1:-build/dos-bench}")
megabytes=${2:-2}
repeat=${REPEAT:-3}
cycles_list=${CYCLES:-3000 10000 30000}
methods=${METHODS:-1 4}
bin=$(realpath build)
freedos=${FREEDOS_IMAGE:-/work/shared/dos/freedos722.img}
mkdir -p "$work"
corpus=$work/a/CORPUS
[ -d "$corpus" ] || bench/corpus.py bintext "$corpus" "$megabytes" >/dev/null
printf '#TITLE Benchmark\n#DIR BENCH\n' > "$work/script.txt"
for m in $methods; do
  [ -f "$work/a/M$m.ARJ" ] || (cd "$corpus" && arj a -m$m -r -y -z"$work/script.txt" "$work/a/M$m.ARJ" '*' >/dev/null)
done
# The image's one program is a tiny one: the benchmark's archives lie beside it,
# where the installer finds them.
mkdir -p "$work/tiny"
echo tiny > "$work/tiny/TINY.TXT"
printf '#TITLE Tiny\n#DIR TINY\n' > "$work/tiny.scr"
"$bin/kelpack" create --quiet --script "$work/tiny.scr" "$work/TINY.ARJ" "$work/tiny" >/dev/null
"$bin/kelpack" image --output "$work/a/SETUP.EXE" "$work/TINY.ARJ" >/dev/null
[ -f "$work/a/COMMAND.COM" ] || mcopy -n -i "$freedos" ::COMMAND.COM "$work/a/COMMAND.COM"
# The copy's batch: the target folders are made, then each folder is copied.
{
  printf '@ECHO OFF\r\n'
  for d in "$corpus"/*/; do
    d=$(basename "$d")
    printf 'MD C:\\COPY\\%s\r\n' "$d"
    printf 'A:\\COMMAND.COM /C COPY /B A:\\CORPUS\\%s\\*.* C:\\COPY\\%s > NUL\r\n' "$d" "$d"
  done
} > "$work/a/COPYALL.BAT"
bytes=$(du -sb --apparent-size "$corpus" | cut -f1)
kb=$(python3 -c "print($bytes / 1024)")

run_dosbox() {  # cycles command: wall seconds of one DOSBox run of the command on a fresh C:
  local cycles=$1 command=$2
  rm -rf "$work/c"
  mkdir -p "$work/c"
  cat > "$work/dosbox.conf" <<EOF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles=fixed $cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
[autoexec]
mount a "$work/a"
mount c "$work/c"
C:
$command
exit
EOF
  local t0 t1
  t0=$(date +%s.%N)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -noconsole >"$work/dosbox.log" 2>&1 </dev/null
  t1=$(date +%s.%N)
  python3 -c "print($t1 - $t0)"
}

best_of() {  # cycles command
  local best=999999 t
  for _ in $(seq "$repeat"); do
    t=$(run_dosbox "$1" "$2")
    best=$(python3 -c "print(min($best, $t))")
  done
  echo "$best"
}

echo "corpus: $(python3 -c "print(f'{$kb:.0f}')") KB of output in $(find "$corpus" -type f | wc -l) files; load $(cut -d' ' -f1-3 /proc/loadavg)"
for m in $methods; do echo "  M$m.ARJ: $(( $(stat -c %s "$work/a/M$m.ARJ") / 1024 )) KB packed"; done
echo "best of $repeat runs, less an empty run; KB/s of output, and the install's time over the copy's"
for cycles in $cycles_list; do
  empty=$(best_of "$cycles" "REM")
  copy=$(best_of "$cycles" "CALL A:\\COPYALL.BAT")
  copy=$(python3 -c "print(max($copy - $empty, 0.01))")
  python3 -c "print(f'cycles {$cycles:>5}: empty run {$empty:5.2f} s; COPY {$copy:6.2f} s {$kb/$copy:8.0f} KB/s')"
  for m in $methods; do
    t=$(best_of "$cycles" "A:\\SETUP.EXE -F M$m")
    diff -rq "$work/c/KEL/BENCH" "$corpus" >/dev/null 2>&1 \
      || echo "  (method $m: the installed files differ or are missing; see $work/dosbox.log)"
    t=$(python3 -c "print(max($t - $empty, 0.01))")
    python3 -c "print(f'  method $m: {$t:6.2f} s {$kb/$t:8.1f} KB/s  {$t/$copy:6.1f} x COPY')"
  done
done
