#!/usr/bin/env bash
# The formatting check: every C++ file of src/, app/, tests/ and bench/ as .clang-format lays it
# out. Lists the files that differ and fails when any does.
#   scripts/check-format.sh         check
#   scripts/check-format.sh --fix   rewrite every file in the house style
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
fix=0
[ "${1:-}" = "--fix" ] && fix=1
formatter="${CLANG_FORMAT:-}"
if [ -z "$formatter" ]; then
  for c in clang-format clang-format-14 clang-format-16 clang-format-15; do
    if command -v "$c" >/dev/null; then formatter="$c"; break; fi
  done
fi
if [ -z "$formatter" ]; then
  echo "check-format: clang-format is not installed (scripts/bootstrap.sh installs it)" >&2
  exit 2
fi
mapfile -d '' files < <(find src app tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if [ "$fix" = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" -i --style=file
  echo "check-format: ${#files[@]} files formatted"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! "$formatter" --style=file "$f" | cmp -s - "$f"; then
    echo "check-format: $f is not formatted" >&2
    bad=$((bad + 1))
  fi
done
if [ "$bad" -gt 0 ]; then
  echo "check-format: $bad of ${#files[@]} files differ from .clang-format (scripts/check-format.sh --fix rewrites them)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
