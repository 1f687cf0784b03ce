#!/bin/sh
# A fuzzing tool killed while its players play: its players end with it
# instead of playing on by themselves (they wait for a quit request the tool
# would have sent).
#   run-killed-tool.sh <tool> <its arguments...>
set -u
"$@" >/dev/null 2>&1 &
tool=$!
# Until the tool has its first player.
players=""
tries=0
while [ "$tries" -lt 600 ] && [ -z "$players" ]; do
    sleep 0.1
    players=$(pgrep -P "$tool")
    tries=$((tries + 1))
done
if [ -z "$players" ]; then
    kill -KILL "$tool" 2>/dev/null
    echo "FAIL: $1 started no player within 60 s"
    exit 1
fi
sleep 1
players=$(pgrep -P "$tool")
kill -KILL "$tool"
wait "$tool" 2>/dev/null
tries=0
left="$players"
while [ "$tries" -lt 100 ] && [ -n "$left" ]; do
    sleep 0.1
    still=""
    for pid in $left; do
        kill -0 "$pid" 2>/dev/null && still="$still $pid"
    done
    left=$still
    tries=$((tries + 1))
done
if [ -n "$left" ]; then
    echo "FAIL: players$left played on after $1 was killed"
    kill -KILL $left 2>/dev/null
    exit 1
fi
echo "the players ($(echo $players)) ended with $1"
