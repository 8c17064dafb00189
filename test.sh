#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, so the fuzz targets link too) and runs
# every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup-deps.sh
# Folders include only the folders below them (README.md, ## Layout).
python3 scripts/check_layers.py

BUILD=${BUILD_DIR:-build/test}
JOBS=${JOBS:-$(nproc)}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Clones in other folders share the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DVOZUR_SANITIZE=ON -DVOZUR_FUZZ=ON \
  -DVOZUR_FUZZ_SECONDS="${VOZUR_FUZZ_SECONDS:-60}" >/dev/null
cmake --build "$BUILD" -j "$JOBS"

export QT_QPA_PLATFORM=offscreen
. scripts/sanitizer_env.sh "$PWD"
# Tests must not touch the user's real settings.
TEST_HOME=$(mktemp -d)
trap 'rm -rf "$TEST_HOME"' EXIT
export XDG_CONFIG_HOME=$TEST_HOME/config XDG_STATE_HOME=$TEST_HOME/state \
       XDG_CACHE_HOME=$TEST_HOME/cache XDG_RUNTIME_DIR=$TEST_HOME/run \
       XDG_DATA_HOME=$TEST_HOME/share
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 900
