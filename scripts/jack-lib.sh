# Shell functions for running a private JACK server; source this file.
#
#   jack_private_shm SCRIPT [ARG...]
#                       runs SCRIPT again in a mount namespace of its own with a fresh tmpfs on
#                       /dev/shm, unless it already runs in one, and does not come back when it
#                       does; returns 1 where no mount namespace can be made. JACK keeps a registry of servers and a database per user in
#                       /dev/shm that a server ending elsewhere can remove or spoil; in a private
#                       /dev/shm servers of parallel tests never meet.
#   jackd_start DIR PERIOD
#                       starts jackd on the dummy driver (48 kHz, PERIOD frames, synchronous, no
#                       real-time scheduling) with its log in DIR, exports JACK_DEFAULT_SERVER once
#                       clients can connect and sets jackd_pid; returns 1 with the log on stderr
#                       when it does not start within 5 s
#   jackd_stop          ends that server and waits for it

jackd_pid=

jack_private_shm() {
    local script=$1
    shift
    if [ -n "${MELVANDA_PRIVATE_SHM:-}" ]; then
        mount -t tmpfs -o mode=1777 tmpfs /dev/shm || return 1
        return 0
    fi
    local unshare=(unshare -m --propagation private)
    [ "$(id -u)" -ne 0 ] && unshare=(unshare -r -m --propagation private)
    "${unshare[@]}" true 2>/dev/null || return 1
    MELVANDA_PRIVATE_SHM=1 exec "${unshare[@]}" bash "$script" "$@"
}

jackd_start() {
    local dir=$1 period=$2 name _
    name=melvanda-$$-$period
    # Its output goes to a file: a jackd holding the test runner's pipe would keep it waiting.
    jackd -n "$name" --no-realtime -S -d dummy -r 48000 -p "$period" -C 0 -P 0 \
        >"$dir/jackd.log" 2>&1 </dev/null &
    jackd_pid=$!
    for _ in $(seq 250); do
        if jack_lsp -s "$name" >/dev/null 2>&1; then
            export JACK_DEFAULT_SERVER=$name
            return 0
        fi
        kill -0 "$jackd_pid" 2>/dev/null || break
        sleep 0.02
    done
    echo "jackd did not start: $(cat "$dir/jackd.log")" >&2
    return 1
}

jackd_stop() {
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null || true
        jackd_pid=
    fi
    return 0
}
