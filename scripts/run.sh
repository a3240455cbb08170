#!/usr/bin/env bash
# Sets up, builds and starts Bellwick from the build tree (laid out like an install).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target bellwick
exec build/release/bin/bellwick "$@"
