#!/usr/bin/env bash
# Builds and starts Bellwick from the build tree (laid out like an install), for development:
# nothing is installed. scripts/run.sh installs the package instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target bellwick
exec build/release/bin/bellwick "$@"
