#!/bin/sh
# Writes the session's golden frames from the current build:
#
#   Tools/SampleGame/Tests/update-session-goldens.sh [build folder]
#
# sample_frame replays session.log headless and draws the frames that
# session-frames.txt names ("title", "mid" and "win", by the game's frame
# count) to session-<name>.png beside this script, with llvmpipe's vector
# width pinned as the tests pin it and preferences of a folder of its own.
# Look at the pictures before committing them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
names=$(sed 's/#.*//' "$here/session-frames.txt" | awk 'NF >= 2 { print $1 }')
frames=$(sed 's/#.*//' "$here/session-frames.txt" | awk 'NF >= 2 { printf "%s%s", sep, $2; sep = "," }')
XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_DATA_HOME="$scratch/data" \
XDG_CACHE_HOME="$scratch/cache" LP_NATIVE_VECTOR_WIDTH=128 \
  "$build/bin/sample_frame" -replay "$here/session.log" -frames "$frames" -output-prefix "$scratch/frame-" \
    -logfile "$scratch/log.txt" || { cat "$scratch/log.txt" "$scratch"/state/Tovix/Reproductions/*/PlayerComplete.log; exit 1; }
for name in $names; do
  frame=$(sed 's/#.*//' "$here/session-frames.txt" | awk -v n="$name" '$1 == n { print $2 }')
  cp "$scratch/frame-$frame.png" "$here/session-$name.png"
  echo "wrote $here/session-$name.png (frame $frame)"
done
