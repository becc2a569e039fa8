#!/usr/bin/env bash
# Formats the C and C++ sources by the tree's .clang-format.
# Usage: tools/format.sh [--check] [PATH...]
#   PATH     files or folders to format (default: src platform tests bench tools)
#   --check  change nothing: show what formatting would change, count the
#            files and lines, and exit with status 1 when anything would
# CLANG_FORMAT names the program (default: clang-format); the style was
# written against clang-format 14, and other versions may break lines a
# little differently.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -eq 0 ]; then
  set -- src platform tests bench tools
fi
formatter="${CLANG_FORMAT:-clang-format}"
if ! command -v "$formatter" >/dev/null; then
  echo "format.sh: $formatter not found (Debian package clang-format)" >&2
  exit 2
fi

files=()
while IFS= read -r -d '' file; do
  files+=("$file")
done < <(find "$@" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)

if [ "$check" -eq 0 ]; then
  if [ ${#files[@]} -gt 0 ]; then
    "$formatter" -i --style=file "${files[@]}"
  fi
  exit 0
fi

changedFiles=0
changedLines=0
for file in "${files[@]}"; do
  if ! difference="$("$formatter" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -)"; then
    printf '%s\n' "$difference"
    changedFiles=$((changedFiles + 1))
    # Every line diff marks with "-", less its own "--- file" header.
    changedLines=$((changedLines + $(printf '%s\n' "$difference" | grep -c '^-') - 1))
  fi
done
if [ "$changedFiles" -gt 0 ]; then
  echo "format.sh: $changedFiles of ${#files[@]} files, $changedLines lines would change" >&2
  exit 1
fi
echo "format.sh: ${#files[@]} files formatted as .clang-format says" >&2
