#!/usr/bin/env bash
# Times CI's test command as a small CI machine runs it: a fresh clone of the
# committed HEAD, pinned to two cores, without a compiler cache, then prints the
# set-up, build, test and fuzz-and-sanitizer minutes, the whole run's wall and
# processor minutes, and how many tests each pass ran.
#
#   tools/time_ci.sh [--cores LIST] [--into DIR]
#
#   --cores LIST   the cores to pin the run to, as taskset takes them (default 0,1)
#   --into DIR     clone into DIR (default: a new folder under /tmp), which is kept
#
# Run it on an otherwise quiet machine: neighbours on the same cores count.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cores=0,1
into=""
while [ $# -gt 0 ]; do
    case "$1" in
        --cores) cores=$2; shift 2 ;;
        --into) into=$2; shift 2 ;;
        *) echo "time_ci: unknown option $1 (see the comment at the top of tools/time_ci.sh)" >&2; exit 2 ;;
    esac
done
command -v taskset >/dev/null || { echo "time_ci: taskset (util-linux) is missing" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "time_ci: GNU time is missing (apt-get install time)" >&2; exit 1; }
[ -n "$into" ] || into=$(mktemp -d /tmp/talvor-ci-XXXXXX)
[ ! -e "$into/.git" ] || { echo "time_ci: $into already holds a clone; give a new folder" >&2; exit 2; }

git clone -q --no-local "$root" "$into"
cd "$into"
log="$into/ci.log"
echo "[time_ci] $(git log -1 --format='%h %s' | cut -c1-80)"
echo "[time_ci] running 'bash .ci/run' in $into on cores $cores; the log is $log"
status=0
# GNU time's figures cover every process of the run, the test programs included.
CCACHE_DISABLE=1 /usr/bin/time -f '%e %U %S' -o "$into/time.txt" \
    taskset -c "$cores" env CI=true bash .ci/run >"$log" 2>&1 || status=$?

# GNU time puts a "Command exited with non-zero status" line first when the run failed.
read -r wall user sys < <(tail -n 1 "$into/time.txt")
minutes() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'; }
grep -o '^\[test\] timing: .*' "$log" || echo "[time_ci] the run ended before its timing line (exit $status)"
grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | sed 's/^/[time_ci] /' || true
echo "[time_ci] whole run: $(minutes "$wall") min wall, $(minutes "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')") processor min; exit $status"
exit "$status"
