#!/usr/bin/env bash
# Makes the small reference archives in tests/data/archives with Debian's arj.
# The source tree is generated too, so that the archives can be made again:
#   tests/data/make-archives.sh
set -euo pipefail
cd "$(dirname "$0")/archives"
rm -rf tree ./*.arj ./*.a0? ./*.txt
mkdir -p tree/sub/deep
python3 - <<'PY'
import random
random.seed(1994)
lines = [f"line {i:04d}: the quick brown fox jumps over the lazy dog {i * 7919 % 1000}\n" for i in range(700)]
open("tree/text.txt", "w").write("".join(lines))                 # > 26624 bytes: the ring wraps
words = [b"INSTALL", b"SETUP", b"\x00\x00\x00\x00", b"\xff\xfe", b"KEL", b"ARJ"]
data = bytearray()
while len(data) < 60000:                                          # mixed: runs, words, noise
    k = random.random()
    if k < 0.3: data += bytes([random.randrange(256)]) * random.randrange(1, 300)
    elif k < 0.6: data += random.choice(words)
    else: data += bytes(random.randrange(256) for _ in range(random.randrange(1, 40)))
open("tree/bin.dat", "wb").write(bytes(data[:60000]))
open("tree/sub/deep/x.txt", "w").write("hi\n")
open("tree/empty.dat", "w").write("")
open("comment.txt", "w").write("#TITLE Demo\n#DIR DEMO\n#DESC A demo archive\n")
PY
find tree -exec touch -d '2024-03-14 15:09:26' {} +
cd tree
for m in 0 1 2 3 4; do arj a -m$m -r -y ../m$m.arj '*' >/dev/null; done
arj a -m1 -r -2d -y ../dos.arj '*' >/dev/null                       # MS-DOS host
arj a -m1 -t1 -2d -y ../text.arj text.txt sub/deep/x.txt >/dev/null  # text type
arj a -m1 -v10000 -r -2d -y ../vol.arj '*' >/dev/null                  # volumes: vol.arj, vol.a01, ...
arj a -m0 -v40000 -r -2d -y ../stored.arj '*' >/dev/null             # stored volumes: .arj, .a01, .a02
arj a -m1 -gsecret -y ../garbled.arj text.txt >/dev/null             # garbled
arj a -m1 -z../comment.txt -2d -y ../comment.arj sub/deep/x.txt >/dev/null
