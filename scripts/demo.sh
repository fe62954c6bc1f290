#!/usr/bin/env bash
# Builds everything and starts the demo installer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
echo "The demo installer is not built yet: the installer's start-up, menu and builder are still to come."
