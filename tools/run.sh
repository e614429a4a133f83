#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it; arguments go to talvor_qz
# (for example: tools/run.sh --disc ~/games/talvor.rvz).
#   tools/run.sh --test-disc [options]   writes the synthetic test disc (no game
#   needed) and starts the program on it, in the game's debug menu.
# Without a display the program runs in a virtual X server, takes screenshots
# and says where they went.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/talvor-xdg-XXXXXX)
    export XDG_RUNTIME_DIR
fi

args=()
test_disc=0
for arg in "$@"; do
    if [ "$arg" = "--test-disc" ]; then test_disc=1; else args+=("$arg"); fi
done
has_option() {
    local name
    for name in "$@"; do
        for arg in "${args[@]+"${args[@]}"}"; do [ "$arg" = "$name" ] && return 0; done
    done
    return 1
}
if [ "$test_disc" = 1 ]; then
    disc=build/test_disc.iso
    build/talvor_testdisc "$disc"
    args=(--disc "$disc" --debug-menu "${args[@]+"${args[@]}"}")
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/talvor_qz "${args[@]+"${args[@]}"}"
fi

# A machine without a screen still runs the program, in a virtual X server; what
# it showed is kept as screenshots.
echo "[run] no display found: running in a virtual X server (Xvfb)"
shots=""
if ! has_option --shot-dir; then
    shots="build/shots/$(date +%Y%m%d-%H%M%S)"
    args+=(--shot-dir "$shots")
else
    for ((i = 0; i + 1 < ${#args[@]}; ++i)); do [ "${args[i]}" = "--shot-dir" ] && shots=${args[i + 1]}; done
fi
if [ "$test_disc" = 1 ] && ! has_option --shot --frames --seconds; then
    # Long enough for the start's fade-in and the debug menu, then the run ends.
    args+=(--shot 150,300 --frames 310)
fi
mkdir -p "$shots"
shots=$(realpath "$shots")
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/talvor_qz "${args[@]}" || status=$?
if compgen -G "$shots/*.png" > /dev/null; then
    echo "[run] the run's screenshots are in $shots:"
    ls -1 "$shots"/*.png | sed 's/^/[run]   /'
else
    echo "[run] the run took no screenshots (--shot <frames> asks for them; they go to $shots)"
fi
exit "$status"
