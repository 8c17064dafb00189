#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts vozur.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup-deps.sh

BUILD=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOZUR_TESTS=OFF -DVOZUR_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

if [ ! -x "$BUILD/bin/vozur" ]; then
  echo "vozur is not built yet: the plan program has no start-up in this tree." >&2
  exit 1
fi
exec "$BUILD/bin/vozur" "$@"
