#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need (as root).
#   scripts/install-deps.sh          everything the full test run needs
#   scripts/install-deps.sh --demo   only what building kelinst and kelpack needs
set -euo pipefail
packages=(cmake ninja-build g++ libncurses-dev clang lld llvm)
if [ "${1:-}" != "--demo" ]; then
  packages+=(libgtest-dev libclang-rt-14-dev arj 7zip tmux dosbox qemu-system-x86 mtools python3 man-db)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
