#!/usr/bin/env bash
# Builds kelinst and kelpack and starts the demo installer. Its drives lie below
# build/demo/: A: is build/demo/dist (the image), C: is build/demo/c.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --demo
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" --target kelinst kelpack
scripts/make-demo.sh
cd build/demo/c
exec env KEL_DRIVE_A="$PWD/../dist" KEL_DRIVE_C="$PWD" ../../kelinst ../dist/SETUP.EXE "$@"
