#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format
# says and names the project's headers relative to the repository root
# (`#include "score/levenshtein_distance.hpp"`, not "levenshtein_distance.hpp"
# beside it); the C++ counterpart of ESLint in `npm run lint`. Prints the
# files that are not, and fails. With --fix it rewrites them in place instead.
#
#   scripts/check-format.sh          check every .cpp, .hpp and .h file
#   scripts/check-format.sh --fix    reformat them all
#
# The files are those git tracks (or, outside a checkout, those found under
# the source folders), so build trees, node_modules and the fuzz corpus are
# never read. Uses Debian's clang-format (CLANG_FORMAT names another).
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
case "${1:-}" in
  --fix) fix=1 ;;
  '') ;;
  *) echo "usage: scripts/check-format.sh [--fix]" >&2; exit 2 ;;
esac

clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "check-format: $clang_format not found (apt-get install clang-format)" >&2
  exit 1
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' file; do
    # Tracked files deleted in the worktree are not there to check.
    [ -f "$file" ] && files+=("$file")
  done < <(git ls-files -z -- '*.cpp' '*.hpp' '*.h' ':!:test/fuzz/corpus/**')
else
  while IFS= read -r -d '' file; do
    files+=("$file")
  done < <(find matrix beam score prepare binding wasm test bench \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -not -path 'test/fuzz/corpus/*' -print0 2>/dev/null)
fi

# The quoted includes of `file` that name a header beside it rather than from
# the root, one a line. Headers found nowhere (generated at build time) are
# left alone.
beside_includes() {
  local file="$1" dir name
  dir="$(dirname "$file")"
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while IFS= read -r name; do
    if [ ! -f "$name" ] && [ -f "$dir/$name" ]; then
      echo "$name"
    fi
  done
}

if [ "$fix" -eq 1 ]; then
  for file in "${files[@]}"; do
    dir="$(dirname "$file")"
    while IFS= read -r name; do
      [ -n "$name" ] || continue
      # The path from the root: the folder's, with any ../ resolved.
      rooted="$(realpath --relative-to=. "$dir/$name")"
      sed -i "s|#include \"$name\"|#include \"$rooted\"|" "$file"
    done < <(beside_includes "$file")
  done
  printf '%s\0' "${files[@]}" | xargs -0 "$clang_format" -i --style=file
  echo "check-format: reformatted ${#files[@]} files"
  exit 0
fi

unformatted=()
for file in "${files[@]}"; do
  if ! "$clang_format" --dry-run --Werror --style=file "$file" >/dev/null 2>&1 || [ -n "$(beside_includes "$file")" ]; then
    unformatted+=("$file")
  fi
done
if [ "${#unformatted[@]}" -gt 0 ]; then
  echo "check-format: ${#unformatted[@]} of ${#files[@]} C++ files differ from .clang-format or include a header by its folder's path:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check-format: 'scripts/check-format.sh --fix' reformats them; 'clang-format --dry-run FILE' shows how" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files as .clang-format lays them out, every include from the root"
