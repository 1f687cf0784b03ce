#!/bin/sh
# The sample game installed where a user may install it: a folder whose path
# holds spaces, letters beyond ASCII and a "%". Its bundle in StreamingAssets
# is loaded through a "file://" URL built from that path.
set -u
player="$1"
folder="$2"
rm -rf "$folder"
game="$folder/My Games/Été 100% sûr"
mkdir -p "$game"
trap 'rm -rf "$folder/My Games" "$folder/home"' EXIT
from=$(dirname "$player")
cp "$player" "$game/player"
cp -r "$from/Data" "$from/Contents" "$game/"
home="$folder/home"
log="$folder/player.log"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" DISPLAY= "$game/player" -batchmode -play -logfile "$log" >/dev/null 2>&1 &
pid=$!
tries=0
while [ "$tries" -lt 600 ] && kill -0 "$pid" 2>/dev/null &&
        ! grep -q "Bundle loaded: \|Bundle not loaded: " "$log" 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?
if ! grep -q "^Bundle loaded: SampleTexture" "$log"; then
    echo "the bundle was not loaded from '$game'"
    cat "$log"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "the player exited with status $status"
    cat "$log"
    exit 1
fi
exit 0
