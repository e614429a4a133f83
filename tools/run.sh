#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it; arguments go to talvor_qz
# (for example: tools/run.sh --disc ~/games/talvor.rvz).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh
exec build/talvor_qz "$@"
