#!/usr/bin/env bash
# Checks that the layers only point down: every #include "folder/..." in src/
# names the file's own layer or one below it, and nothing above src/platform/
# includes a header of the operating system. Prints each upward arrow and fails
# when there is one. Run by the build (target check_layers) and by test-all.sh.
#   scripts/check-layers.sh [--graph]    (--graph: print the layer graph found)
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first. A layer may include its own headers and those of the layers
# before it; format/ and decode/ are pure (bytes in, values out) and take
# nothing but format/.
layers=(format disk platform fs resources console decode archive shell)
declare -A allowed=(
  [format]="format"
  [disk]="disk format"
  [platform]="platform format"
  [fs]="fs format platform"
  [resources]="resources fs format platform"
  [console]="console resources fs format platform"
  [decode]="decode format"
  [archive]="archive decode console resources fs format platform"
  [shell]="shell archive decode console resources fs format platform"
  [entry]="shell archive decode console resources fs format platform"
)
# Headers of the operating system, allowed in src/platform/ alone.
host_headers='^(unistd|fcntl|termios|dirent|poll|signal|pthread|dlfcn|curses|term|ncurses)\.h$|^sys/'

graph=false
[ "${1:-}" = --graph ] && graph=true
declare -A edges=()
bad=0
while IFS= read -r file; do
  rel=${file#src/}
  case $rel in
    */*) layer=${rel%%/*} ;;
    *) layer=entry ;;  # the entries: src/kelinst.cpp
  esac
  if [ -z "${allowed[$layer]+x}" ]; then
    echo "check-layers: $file: folder $layer is no layer (add it to scripts/check-layers.sh)"
    bad=1
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/' <<<"$line")
    if [[ $line =~ \< ]]; then
      if [ "$layer" != platform ] && [[ $target =~ $host_headers ]]; then
        echo "check-layers: $file:$number: <$target> is the host's; only src/platform/ may include it"
        bad=1
      fi
      continue
    fi
    [[ $target == */* ]] || continue  # a header beside the file: its own layer
    to=${target%%/*}
    [ "$to" = "$layer" ] && continue
    edges["$layer -> $to"]=1
    if [[ " ${allowed[$layer]} " != *" $to "* ]]; then
      echo "check-layers: $file:$number: $layer/ includes $target (an arrow up or across)"
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

if $graph; then
  for edge in "${!edges[@]}"; do echo "$edge"; done | sort
fi
if [ $bad -ne 0 ]; then
  echo "check-layers: layers: ${layers[*]} (each may use only those before it)"
  exit 1
fi
