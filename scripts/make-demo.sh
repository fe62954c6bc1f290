#!/usr/bin/env bash
# Builds the demo installer image from examples/ into build/demo/dist/SETUP.EXE.
set -euo pipefail
cd "$(dirname "$0")/.."
kelpack=build/kelpack
demo=build/demo
rm -rf "$demo/dist" "$demo/trees"
mkdir -p "$demo/dist" "$demo/trees" "$demo/c"
archives=()
for program in spindle tetrix readme; do
  tree=$demo/trees/$program
  mkdir -p "$tree"
  # The install script is the archive comment, not one of the program's files.
  (cd "examples/$program" && find . -type f ! -name install.scr -exec cp --parents {} "../../$tree/" \;)
  name=$(echo "$program" | tr a-z A-Z)
  "$kelpack" create --method 1 --script "examples/$program/install.scr" --text '*.TXT' \
    "$demo/dist/$name.ARJ" "$tree"
  archives+=("$demo/dist/$name.ARJ")
done
# Spindle and Tetrix travel in the image; the manuals lie beside it as an archive of its own.
"$kelpack" image --output "$demo/dist/SETUP.EXE" "${archives[0]}" "${archives[1]}"
rm "${archives[0]}" "${archives[1]}"
echo "demo image: $demo/dist/SETUP.EXE (with README.ARJ beside it)"
