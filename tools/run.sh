#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it; arguments go to talvor_qz
# (for example: tools/run.sh --disc ~/games/talvor.rvz).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/talvor-xdg-XXXXXX)
    export XDG_RUNTIME_DIR
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # A machine without a screen still runs the program, in a virtual X server.
    echo "[run] no display found: running in a virtual X server (Xvfb)"
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/talvor_qz "$@"
fi
exec build/talvor_qz "$@"
