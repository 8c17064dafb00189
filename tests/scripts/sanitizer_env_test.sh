#!/usr/bin/env bash
# A sanitized program runs with the options scripts/sanitizer_env.sh gives in
# a checkout whose folder holds a space and Japanese characters (the
# suppressions path among them):
#   sanitizer_env_test.sh <checkout> <sanitized program> [its arguments]
set -euo pipefail
src=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root="$tmp/プロジェクト フォルダ/vozur"
mkdir -p "$root/scripts"
cp "$src/scripts/sanitizer_env.sh" "$src/scripts/lsan.supp" "$root/scripts/"
status=0
(
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
  cd "$root"
  . scripts/sanitizer_env.sh "$PWD"
  exec "$@"
) >"$tmp/out" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q "Sanitizer: ERROR\|Sanitizer:.*suppressions" "$tmp/out"; then
  cat "$tmp/out"
  echo "FAILED: the sanitized program under $root (exit $status)"
  exit 1
fi
echo "passed in $root"
