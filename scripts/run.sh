#!/usr/bin/env bash
# Builds the program and starts it on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILDSEITE_TESTS=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/bildseite/bin/bildseite "$@"
