#!/usr/bin/env python3
"""Benchmark trees made from this machine's own files, in 8.3-friendly copies.

  corpus.py mixed DIR MEGABYTES   half binaries, half of /usr/share's files (many
                                  of them already compressed): the decoding
                                  benchmark's tree, file for file
  corpus.py text DIR MEGABYTES    plain text only (no NUL or control bytes)
  corpus.py bin DIR MEGABYTES     binaries only
  corpus.py bintext DIR MEGABYTES half binaries, half plain text: what an
                                  installer carries (the DOS benchmark's tree)
"""
import os
import shutil
import sys

BINARIES = ["/usr/bin", "/usr/lib/x86_64-linux-gnu", "/usr/libexec", "/usr/lib"]
SHARED = ["/usr/share/doc", "/usr/include", "/usr/share/perl", "/usr/share/man", "/usr/share"]
TEXT = ["/usr/include", "/usr/share/perl", "/usr/share/perl5", "/usr/share"]


def plain_text(path):
    with open(path, "rb") as f:
        head = f.read(4096)
    return bool(head) and all(c >= 32 or c in (9, 10, 12, 13) for c in head)


class Tree:
    def __init__(self, out):
        self.out, self.n = out, 0

    def walk(self, roots, share, keep=lambda p: True, fill=False):
        """Copies files until share bytes; fill: a file too large for the rest is
        passed over instead of ending the walk."""
        total = 0
        for root in roots:
            for dirpath, _, files in os.walk(root):
                for f in sorted(files):
                    p = os.path.join(dirpath, f)
                    if os.path.islink(p) or not os.path.isfile(p):
                        continue
                    size = os.path.getsize(p)
                    if size == 0 or size > 8 * 1024 * 1024 or not keep(p):
                        continue
                    if total + size > share:
                        if fill and total < share * 0.95:
                            continue
                        return
                    self.n += 1
                    sub = os.path.join(self.out, f"D{self.n // 500:03d}")
                    os.makedirs(sub, exist_ok=True)
                    shutil.copyfile(p, os.path.join(sub, f"F{self.n:05d}.DAT"))
                    total += size


def main():
    kind, out, mb = sys.argv[1], sys.argv[2], int(sys.argv[3])
    limit = mb * 1024 * 1024
    tree = Tree(out)
    if kind == "mixed":
        tree.walk(BINARIES, limit // 2)
        tree.walk(SHARED, limit // 2)
    elif kind == "text":
        tree.walk(TEXT, limit, plain_text)
    elif kind == "bintext":
        tree.walk(BINARIES, limit // 2, fill=True)
        tree.walk(TEXT, limit // 2, plain_text, fill=True)
    elif kind == "bin":
        tree.walk(BINARIES, limit)
    else:
        sys.exit(f"unknown tree kind {kind}")


main()
