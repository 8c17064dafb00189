#!/usr/bin/env bash
# Hands drawings over to a running vozur many times in a row, the way a
# second start does, each answered after the second start has ended:
#   scripts/stress_hand_over.sh [rounds] [build folder]
# The build folder is ./test.sh's sanitized one by default; any build with the
# tests on works (a plain Release one: cmake -DCMAKE_BUILD_TYPE=Release).
# Not part of ./test.sh (20 rounds take several minutes). Exits non-zero when
# any round failed or the running program went down.
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-20}
BUILD=${2:-build/test}
[ -x "$BUILD/bin/app_tests" ] || { echo "no $BUILD/bin/app_tests: build the tests first" >&2; exit 2; }

export QT_QPA_PLATFORM=offscreen
OWN_ASAN_OPTIONS=${ASAN_OPTIONS:-}
. scripts/sanitizer_env.sh "$PWD"
[ -z "$OWN_ASAN_OPTIONS" ] || export ASAN_OPTIONS=$OWN_ASAN_OPTIONS
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
export XDG_CONFIG_HOME=$HOME_DIR/config XDG_STATE_HOME=$HOME_DIR/state \
       XDG_CACHE_HOME=$HOME_DIR/cache XDG_RUNTIME_DIR=$HOME_DIR/run XDG_DATA_HOME=$HOME_DIR/share
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A copy runs, so the build may go on meanwhile (the test starts itself
# again). It takes the data folder from beside its own folder, as the build
# lays them out: without it the program would start with no data.
[ -d "$BUILD/data" ] || { echo "no $BUILD/data: build the data folder first" >&2; exit 2; }
mkdir -p "$HOME_DIR/bin"
cp "$BUILD/bin/app_tests" "$HOME_DIR/bin/app_tests"
cp -r "$BUILD/data" "$HOME_DIR/data"
"$HOME_DIR/bin/app_tests" --gtest_filter='SecondStartTest.AHandOver*:SecondStartTest.AConversion*' \
  --gtest_repeat="$ROUNDS" --gtest_brief=1
