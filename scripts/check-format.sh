#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format
# says (the C++ counterpart of ESLint in `npm run lint`); prints the files
# that are not, and fails. With --fix it rewrites them in place instead.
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

if [ "$fix" -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 "$clang_format" -i --style=file
  echo "check-format: reformatted ${#files[@]} files"
  exit 0
fi

unformatted=()
for file in "${files[@]}"; do
  if ! "$clang_format" --dry-run --Werror --style=file "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done
if [ "${#unformatted[@]}" -gt 0 ]; then
  echo "check-format: ${#unformatted[@]} of ${#files[@]} C++ files differ from .clang-format:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check-format: 'scripts/check-format.sh --fix' reformats them; 'clang-format --dry-run FILE' shows how" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files as .clang-format lays them out"
