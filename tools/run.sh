#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it; arguments go to talvor_qz
# (for example: tools/run.sh --disc ~/games/talvor.rvz).
#   tools/run.sh --test-disc [options]   writes the synthetic test disc (no game
#   needed) and plays a tour of it by itself: the title, a new game's army screen
#   and hub, the map, a battle and its result, the map that ends the mission won,
#   and the hub again.
#   tools/run.sh --test-disc --debug-menu   the same disc, started in the game's
#   debug menu instead of the tour.
# Without a display the program runs in a virtual X server, takes screenshots
# (of each stop of the tour, or of the start of any other run, which then ends)
# and says where they went.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh
runtime_made=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    # A folder of this run's own, which goes when the run ends.
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/talvor-xdg-XXXXXX")
    runtime_made=$XDG_RUNTIME_DIR
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$runtime_made"' EXIT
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
# The tour's pad input by game frame (30 a second): Start through the intro, A
# through the title's menus to a new game, B out of the army screen, Start sends
# the army to the map, L tries to escape in the battle until the map is back, A
# closes the mission's reward, and B leaves the next mission's army screen for the hub.
presses() {
    local f
    for ((f = $2; f <= $3; f += $4)); do printf '%d:%s,' "$f" "$1"; done
}
tour_script="$(presses START 100 1000 30)$(presses A 1030 1180 30)$(presses B 1500 1700 30)"
tour_script+="$(presses START 1715 1745 30)$(presses L 1720 2850 10)$(presses A 3000 3090 30)$(presses B 3450 3600 30)"
tour_script=${tour_script%,}
# title, army screen, hub, map, battle, result, the map's mission won, hub again
tour_stops=1000,1400,1650,1950,2400,2862,3045,3700
tour_frames=3710
tour=0
if [ "$test_disc" = 1 ]; then
    if has_option --debug-menu; then
        disc=build/test_disc.iso
        build/talvor_testdisc "$disc"
        args=(--disc "$disc" "${args[@]+"${args[@]}"}")
    else
        tour=1
        # An image of its own: the tour's second mission only waits, so the plain
        # disc's name must not end up on it.
        disc=build/test_disc_tour.iso
        build/talvor_testdisc --tour "$disc"
        args=(--disc "$disc" --window 640x480 --input-script "$tour_script" "${args[@]+"${args[@]}"}")
    fi
fi

# A display counts when it answers: a DISPLAY left over from a closed forwarding or
# named inside a container would only make the program say that it found none.
display_answers() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        local socket=$WAYLAND_DISPLAY
        [ "${socket#/}" = "$socket" ] && socket="${XDG_RUNTIME_DIR:-}/$socket"
        [ -S "$socket" ] && return 0
    fi
    [ -n "${DISPLAY:-}" ] && timeout 10 xdpyinfo > /dev/null 2>&1
}
if display_answers; then
    # Not exec'd when the run made its runtime folder: the folder is removed after it.
    [ -z "$runtime_made" ] && exec build/talvor_qz "${args[@]+"${args[@]}"}"
    status=0
    build/talvor_qz "${args[@]+"${args[@]}"}" || status=$?
    exit "$status"
fi

# A machine without a screen still runs the program, in a virtual X server; what
# it showed is kept as screenshots.
named=""
[ -n "${DISPLAY:-}" ] && named="DISPLAY=$DISPLAY"
[ -n "${WAYLAND_DISPLAY:-}" ] && named="${named:+$named and }WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
if [ -n "$named" ]; then
    echo "[run] $named does not answer: running in a virtual X server (Xvfb)"
else
    echo "[run] no display found: running in a virtual X server (Xvfb)"
fi
unset WAYLAND_DISPLAY
# Nobody can answer a message box in the virtual X server: a start refused there
# (a data folder that cannot be written, say) says why in its lines and ends, instead
# of waiting for ever on a box nobody sees.
export PORT_NO_MESSAGE_BOX=${PORT_NO_MESSAGE_BOX:-1}
shots=""
if ! has_option --shot-dir; then
    shots="build/shots/$(date +%Y%m%d-%H%M%S)"
    args+=(--shot-dir "$shots")
else
    for ((i = 0; i + 1 < ${#args[@]}; ++i)); do [ "${args[i]}" = "--shot-dir" ] && shots=${args[i + 1]}; done
fi
if [ "$tour" = 1 ] && ! has_option --shot --frames --seconds; then
    # A screenshot at each stop of the tour, then the run ends; unpaced, as nobody watches.
    export PORT_TURBO=1
    args+=(--shot "$tour_stops" --frames "$tour_frames")
elif [ "$test_disc" = 1 ] && ! has_option --shot --frames --seconds; then
    # Long enough for the start's fade-in and the debug menu, then the run ends.
    args+=(--shot 150,300 --frames 310)
elif ! has_option --shot --frames --seconds; then
    # Nobody can watch or play this run: without an end of its own it would run until
    # it is killed. A minute of game time from the start, kept as screenshots; unpaced.
    # Three different pictures: the title with its start prompt (black until the
    # prompt fades in, at about frame 400), then the demonstration battle the title
    # starts when nobody presses Start (from about frame 1440), as its armies stand
    # and during an attack.
    echo "[run] nobody can watch or play a run without a display: this one takes screenshots at game frames 600 (the title), 1500 and 1800 (the title's demonstration battle) and ends there (--shot, --frames or --seconds choose otherwise)"
    export PORT_TURBO=1
    args+=(--shot 600,1500,1800 --frames 1810)
fi
# The program makes the folder with its first screenshot: a run that fails before
# it leaves no empty folder behind.
shots=$(realpath -m "$shots")
status=0
# -noreset: the program checks for a display and leaves before its window connects;
# a server that resets when its last client leaves could refuse the window.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" build/talvor_qz "${args[@]}" || status=$?
if compgen -G "$shots/*.png" > /dev/null; then
    echo "[run] the run's screenshots are in $shots:"
    ls -1 "$shots"/*.png | sed 's/^/[run]   /'
    if [ "$tour" = 1 ]; then echo "[run] in the tour's order: the title, the army screen, the hub, the map, a battle, its result, the mission won on the map, the hub again"; fi
elif [ "$status" != 0 ]; then
    echo "[run] talvor_qz ended with exit code $status before taking any screenshot; its own lines above say why"
else
    echo "[run] the run took no screenshots (--shot <frames> asks for them; they go to $shots)"
fi
exit "$status"
