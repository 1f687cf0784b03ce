#!/bin/sh
# The sample game's -host, -port and -connect as a user writes them, in batch
# mode, each player in a home of its own below <folder>:
# - a host on port 0 takes a free port and logs the one it bound; a player
#   started with -connect 127.0.0.1:<that port> (no -port) joins it there;
# - a -port or an address port that is no port from 1 to 65535 (0 too for a
#   host) ends the game at once with a line that says so and status 1;
# - an address that does not resolve is said to be so once, and the game
#   ends with "Net could not connect to <address>:<port>" and status 1;
# - a -port, -connect or -quit-after-frames without its value, or with
#   another of these flags as its value, ends the game with status 1 and a
#   line that says what it needs; so does a join that gives up under
#   -quit-after-frames.
set -u
player="$1"
folder="$2"
rm -rf "$folder"
mkdir -p "$folder"
trap 'rm -rf "$folder/homes"' EXIT
failed=0

# Runs the player in the background with a home of its own named $1, its log
# $folder/$1.log, the options after; its process ID in $started.
start() {
    name="$1"
    shift
    home="$folder/homes/$name"
    mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data" \
        XDG_CACHE_HOME="$home/cache" DISPLAY= \
        "$player" -batchmode -logfile "$folder/$name.log" "$@" >"$folder/$name.out" 2>&1 &
    started=$!
}

# Waits at most $2 seconds for the process $1; its status, or 124 after killing it.
wait_for() {
    seconds=$(($2 * 10))
    while [ "$seconds" -gt 0 ] && kill -0 "$1" 2>/dev/null; do
        sleep 0.1
        seconds=$((seconds - 1))
    done
    if kill -0 "$1" 2>/dev/null; then
        kill -KILL "$1" 2>/dev/null
        wait "$1" 2>/dev/null
        return 124
    fi
    wait "$1"
}

# Waits at most $3 seconds until the log $1 holds the line $2 (a grep pattern).
wait_for_line() {
    tries=$(($3 * 10))
    while [ "$tries" -gt 0 ] && ! grep -q "$2" "$1" 2>/dev/null; do
        sleep 0.1
        tries=$((tries - 1))
    done
    grep -q "$2" "$1" 2>/dev/null
}

fail() {
    echo "$1"
    [ -n "${2:-}" ] && cat "$folder/$2.log" "$folder/$2.out" 2>/dev/null
    failed=1
}

# The refusals run beside the two players: each ends by itself.
refusals="port-word:-connect 127.0.0.1 -port many|Net: -port takes a port number from 1 to 65535, not 'many'
port-high:-host -port 70000|Net: -port takes a port number from 0 (any free port) to 65535, not '70000'
port-zero-join:-connect 127.0.0.1 -port 0|Net: -port takes a port number from 1 to 65535, not '0'
address-port:-connect 127.0.0.1:99999|Net: -connect takes an address, or an address and a port from 1 to 65535 after a ':', not '127.0.0.1:99999'
unresolved:-connect no-such-host.invalid|Net could not connect to no-such-host.invalid:25001
port-last:-host -port|Net: -port needs a port number after it
connect-alone:-connect|Net: -connect needs an address after it
connect-flag:-connect -port 25001|Net: -connect needs an address after it
quit-last:-host -quit-after-frames|Net: -quit-after-frames needs a number of frames after it
quit-word:-host -quit-after-frames many|Net: -quit-after-frames takes a number of frames, not 'many'
join-closed:-connect 127.0.0.1 -port 25999 -quit-after-frames 100|Net could not connect to 127.0.0.1:25999"
pids=""
while IFS= read -r row; do
    name=${row%%:*}
    rest=${row#*:}
    # shellcheck disable=SC2086 # the options are words
    start "$name" ${rest%%|*}
    pids="$pids $name:$started"
done <<EOF
$refusals
EOF

start host -host -port 0
host=$started
if ! wait_for_line "$folder/host.log" "^Net hosting on port [1-9][0-9]*$" 90; then
    fail "the host on port 0 did not log the port it bound" host
else
    port=$(sed -n 's/^Net hosting on port \([0-9]*\)$/\1/p' "$folder/host.log" | head -n 1)
    start client -connect "127.0.0.1:$port"
    client=$started
    if ! wait_for_line "$folder/client.log" "^Net connected to 127.0.0.1:$port$" 90; then
        fail "-connect 127.0.0.1:$port did not join the host on that port" client
    fi
    kill -TERM "$client" 2>/dev/null
    wait_for "$client" 30 || fail "the joining player did not quit with status 0" client
fi
kill -TERM "$host" 2>/dev/null
wait_for "$host" 30 || fail "the host did not quit with status 0" host

for entry in $pids; do
    name=${entry%%:*}
    pid=${entry#*:}
    wait_for "$pid" 90
    status=$?
    said=$(printf '%s\n' "$refusals" | grep "^$name:" | sed 's/^[^|]*|//')
    [ "$status" -eq 1 ] || fail "$name: the game ended with status $status, not 1" "$name"
    [ "$(grep -cxF "$said" "$folder/$name.log")" -eq 1 ] || fail "$name: not said once: $said" "$name"
done
# Said once, not once a second.
[ "$(grep -cxF "Net could not resolve the address 'no-such-host.invalid'" "$folder/unresolved.log")" -eq 1 ] ||
    fail "the unresolved address was not said once" unresolved
[ "$(grep -c "Failed to connect" "$folder/unresolved.log")" -le 1 ] ||
    fail "the failed connect was said more than once" unresolved
exit "$failed"
