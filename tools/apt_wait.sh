# Sourced by tools/setup.sh (which defines say and sudo_cmd). Another apt-get or dpkg
# may hold the package manager's locks for minutes, as on a fresh machine that updates
# itself: apt-get then fails at once, and apt's DPkg::Lock::Timeout does not cover the
# lists lock of "apt-get update". So every apt-get of the set-up goes through
# apt_get_waiting, which tries again while the failure is a held lock.

apt_lock_wait_seconds=${apt_lock_wait_seconds:-900}
apt_lock_poll_seconds=${apt_lock_poll_seconds:-5}

# debian_packages_counted N says "N Debian package", or "packages" for any other N.
debian_packages_counted() {
    if [ "$1" -eq 1 ]; then echo "1 Debian package"; else echo "$1 Debian packages"; fi
}

# apt_get_waiting root|user ARGS... runs apt-get ARGS (through sudo_cmd for root).
# While it fails because a lock is held, it says once what it waits for and whom,
# then tries again every few seconds, up to apt_lock_wait_seconds; its answer and
# error lines are the last try's.
apt_get_waiting() {
    local runner=(env LC_ALL=C apt-get)   # apt's own messages, which are read below
    [ "$1" = root ] && runner=("${sudo_cmd[@]}" "${runner[@]}")
    shift
    local errors rc line rest said=0 deadline=$((SECONDS + apt_lock_wait_seconds)) limit
    limit="$apt_lock_wait_seconds seconds"
    [ "$apt_lock_wait_seconds" -ge 120 ] && limit="$((apt_lock_wait_seconds / 60)) minutes"
    errors=$(mktemp) || return 1
    while :; do
        rc=0
        "${runner[@]}" "$@" 2>"$errors" || rc=$?
        line=$(grep -m1 -o 'Could not get lock .*' "$errors" || true)
        if [ "$rc" -eq 0 ] || [ -z "$line" ] || [ "$SECONDS" -ge "$deadline" ]; then
            cat "$errors" >&2
            rm -f "$errors"
            return "$rc"
        fi
        if [ "$said" = 0 ]; then
            # apt says "Could not get lock <file>. It is held by process <pid> (<name>)".
            rest=${line#Could not get lock }
            case "$rest" in
                *". It is held by "*) rest="${rest%%. It is held by *} is held by ${rest#*. It is held by }" ;;
            esac
            # On standard error: the callers silence apt-get's standard output.
            say "waiting up to $limit for the package manager: $rest" >&2
            said=1
        fi
        sleep "$apt_lock_poll_seconds"
    done
}
