#!/usr/bin/env bash
# Builds and runs every test: the unit and end-to-end tests, the same again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the tests of the work done on
# several threads under ThreadSanitizer, and each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
fuzz_seconds=${KEL_FUZZ_SECONDS:-5}

echo "== layers (each includes only those below it)"
scripts/check-layers.sh --graph

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Release build with GCC, installed into a staging folder"
# What a packager does: an optimised build (where GCC's warnings differ), then
# cmake --install; both manual pages must render.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEL_WERROR=ON -DKEL_TESTS=OFF >/dev/null
cmake --build build-release -j "$jobs"
rm -rf build-release/stage
DESTDIR="$PWD/build-release/stage" cmake --install build-release --prefix /usr >/dev/null
for tool in kelinst kelpack; do
  test -x "build-release/stage/usr/bin/$tool"
done
for page in man1/kelinst.1 man1/kelpack.1 man5/kel-script.5 man5/kel-catalog.5; do
  MANWIDTH=80 man -l "build-release/stage/usr/share/man/$page" 2>&1 >/dev/null | (! grep .)
done
test -f build-release/stage/usr/share/doc/kel/examples/tetrix/install.scr
test -f build-release/stage/usr/share/doc/kel/INST_ENG.RSC
test -f build-release/stage/usr/share/doc/kel/LICENSE
build-release/stage/usr/bin/kelpack --version

echo "== the DOS engine with CMake's default generator (Unix Makefiles), as packagers build"
# Only the engine's target: it is the part built by custom commands, where the
# generators differ (dependency files, output folders); the rest is plain CMake.
cmake -S . -B build-make -G "Unix Makefiles" -DKEL_TESTS=OFF -DKEL_WERROR=ON >/dev/null
cmake --build build-make -j "$jobs" --target dos_engine >/dev/null

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEL_SANITIZE=ON -DKEL_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== ThreadSanitizer: decoding ahead (with its stress test over many archives and thread counts)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_WERROR=ON -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target kel_tests kelpack
mkdir -p build-tsan/test-tmp
KEL_TEST_TMP=build-tsan/test-tmp TSAN_OPTIONS=halt_on_error=1 \
  build-tsan/kel_tests --gtest_filter='DecodeAhead*:ArchiveDriver*:Decoder*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/kelpack test tests/data/archives/m1.arj

echo "== fuzz targets (${fuzz_seconds}s each)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKEL_FUZZ=ON -DKEL_SANITIZE=ON -DKEL_WERROR=ON -DKEL_TESTS=OFF -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build-fuzz -j "$jobs"
for target in build-fuzz/fuzz_*; do
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=tests/fuzz/seeds/$name
  [ -d "$seeds" ] || seeds=
  echo "-- $name"
  "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" $seeds 2>&1 | tail -n 2
done
echo "all tests passed"
