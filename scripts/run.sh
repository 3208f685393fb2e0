#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILDSEITE_TESTS=OFF
cmake --build build/release -j "$(nproc)"
if [ -x build/release/src/bildseite ]; then
  exec build/release/src/bildseite
fi
echo "Built. The program's window is not part of this build yet."
