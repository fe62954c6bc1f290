#!/usr/bin/env bash
# Makes the crafted archives in tests/data/crafted: each is an archive of Debian's
# arj with one field changed (and its header CRC made right again), so that each
# shows one fault an installer must meet as damage. Each carries the install
# script "#DIR CRAFT" as its comment.
#   bomb.arj        a method-1 member that claims an original size of 0x7FFFFFFF
#   far.arj/.a01    a member split across two volumes whose continuation starts at
#   top.arj/.a01    100000, 0x7FFFFFFF or 0 instead of where the first part ended
#   zero.arj/.a01
#   empty.arj/.a01  the same set with an empty second volume
#   tests/data/crafted/make.sh
set -euo pipefail
cd "$(dirname "$0")"
rm -rf work ./*.arj ./*.a0?
mkdir -p work/tree
python3 - <<'PY'
import random
random.seed(25)
open("work/tree/small.txt", "w").write("".join(f"line {i}: a bomb needs only a few of these\n" for i in range(40)))
data = bytes(random.randrange(256) for _ in range(30000))
open("work/tree/big.bin", "wb").write(data)
open("work/script.txt", "w").write("#TITLE Crafted\n#DIR CRAFT\n")
PY
find work/tree -exec touch -d '2024-03-14 15:09:26' {} +
(cd work/tree && arj a -m1 -2d -z../script.txt -y ../bomb.arj small.txt >/dev/null)
(cd work/tree && arj a -m0 -v20000 -2d -z../script.txt -y ../set.arj big.bin >/dev/null)
python3 - <<'PY'
import binascii, shutil, struct

def patch(path, member, offset, value, out):
    data = bytearray(open(path, "rb").read())
    at, n = 0, -1
    while True:
        size = struct.unpack_from("<H", data, at + 2)[0]
        basic = at + 4
        if n == member:
            struct.pack_into("<I", data, basic + offset, value)
            struct.pack_into("<I", data, basic + size, binascii.crc32(bytes(data[basic:basic + size])))
            break
        packed = struct.unpack_from("<I", data, basic + 12)[0] if n >= 0 else 0
        at = basic + size + 4
        while struct.unpack_from("<H", data, at)[0] != 0:
            at += 2 + struct.unpack_from("<H", data, at)[0] + 4
        at += 2 + packed
        n += 1
    open(out, "wb").write(bytes(data))

patch("work/bomb.arj", 0, 16, 0x7FFFFFFF, "bomb.arj")        # original size
for name, position in (("far", 100000), ("top", 0x7FFFFFFF), ("zero", 0)):
    shutil.copy("work/set.arj", name + ".arj")
    patch("work/set.a01", 0, 30, position, name + ".a01")     # extended file position
shutil.copy("work/set.arj", "empty.arj")
open("empty.a01", "wb").close()
PY
rm -rf work
