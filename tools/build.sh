#!/usr/bin/env bash
# Configures and builds the project into build/ (after tools/setup.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja "$@"
cmake --build build
