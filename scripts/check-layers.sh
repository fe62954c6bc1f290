#!/usr/bin/env bash
# Checks that the layers only point down: every #include "folder/..." in src/
# and tools/ names the file's own layer or one below it, and nothing above
# src/platform/ in src/ includes a header of the operating system. Prints each
# arrow up or across and fails when there is one. Run by the build (target
# check_layers) and by test-all.sh.
#   scripts/check-layers.sh [--graph]    (--graph: print the layer graph found)
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first. A layer may include its own headers and those of the layers
# before it; format/, decode/ and encode/ are pure (bytes in, values out) and
# take nothing but format/. archive/write/ is the archive's writing side, the
# builder's: the reading side and everything the DOS engine builds (shell/, the
# entries) take neither it nor encode/.
layers=(format disk platform fs resources console decode encode archive archive/write shell
        kelpack/host kelpack/checks kelpack)
below_archive="decode console resources fs format platform"
# disk/: floppy disk images (FAT12), written and read for kelpack's floppy sets;
# bytes in, bytes out like format/, and no part of the DOS engine.
everything_in_src="shell archive/write archive encode disk $below_archive"
declare -A allowed=(
  [format]="format"
  [disk]="disk format"
  [platform]="platform format"
  [fs]="fs format platform"
  [resources]="resources fs format platform"
  [console]="console resources fs format platform"
  [decode]="decode format"
  [encode]="encode format"
  [archive]="archive $below_archive"
  [archive/write]="archive/write archive encode $below_archive"
  [shell]="shell archive $below_archive"
  [entry]="shell archive $below_archive"
  # tools/kelpack/: its host side, the checks of what the installer needs, the
  # commands (in the folder itself).
  [kelpack/host]="kelpack/host $everything_in_src"
  [kelpack/checks]="kelpack/checks kelpack/host $everything_in_src"
  [kelpack]="kelpack kelpack/checks kelpack/host $everything_in_src"
)
# Headers of the operating system, allowed in src/platform/ alone.
host_headers='^(unistd|fcntl|termios|dirent|poll|signal|pthread|dlfcn|curses|term|ncurses)\.h$|^sys/'

graph=false
[ "${1:-}" = --graph ] && graph=true
declare -A edges=()
bad=0
# The layer of a file (its path below src/ or tools/), and of an included
# header (its path as written).
layer_of_file() {
  case $1 in
    src/archive/write/*) echo archive/write ;;
    src/*/*) local rel=${1#src/}; echo "${rel%%/*}" ;;
    src/*) echo entry ;;  # the entries: src/kelinst.cpp, src/setup.cpp
    tools/kelpack/host/*) echo kelpack/host ;;
    tools/kelpack/checks/*) echo kelpack/checks ;;
    tools/kelpack/*) echo kelpack ;;
    *) echo "?" ;;
  esac
}
layer_of_include() {  # file, its layer, included path
  case $3 in
    archive/write/*) echo archive/write ;;
    host/*) echo kelpack/host ;;
    checks/*) echo kelpack/checks ;;
    */*) echo "${3%%/*}" ;;
    *)
      # A header beside the file is of its own layer; one found through the
      # tool's include folder is a command's.
      if [ ! -e "$(dirname "$1")/$3" ] && [[ $1 == tools/kelpack/* ]] && [ -e "tools/kelpack/$3" ]; then
        echo kelpack
      else
        echo "$2"
      fi ;;
  esac
}

while IFS= read -r file; do
  layer=$(layer_of_file "$file")
  if [ -z "${allowed[$layer]+x}" ]; then
    echo "check-layers: $file: folder $layer is no layer (add it to scripts/check-layers.sh)"
    bad=1
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/' <<<"$line")
    if [[ $line =~ \< ]]; then
      if [[ $file == src/* ]] && [ "$layer" != platform ] && [[ $target =~ $host_headers ]]; then
        echo "check-layers: $file:$number: <$target> is the host's; only src/platform/ may include it"
        bad=1
      fi
      continue
    fi
    to=$(layer_of_include "$file" "$layer" "$target")
    [ "$to" = "$layer" ] && continue
    edges["$layer -> $to"]=1
    if [[ " ${allowed[$layer]} " != *" $to "* ]]; then
      echo "check-layers: $file:$number: $layer/ includes $target (an arrow up or across)"
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find src tools -name '*.h' -o -name '*.cpp' | sort)

if $graph; then
  for edge in "${!edges[@]}"; do echo "$edge"; done | sort
fi
if [ $bad -ne 0 ]; then
  echo "check-layers: layers: ${layers[*]} (each may use only those before it)"
  exit 1
fi
