#!/bin/sh
# Writes the golden frame of the sample frame tests from the current build:
#
#   Tools/SampleGame/Tests/update-sample-frame-golden.sh [build folder]
#
# Headless, with llvmpipe's vector width pinned as the tests pin it, and
# preferences of a folder of its own. Look at the picture before committing it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_DATA_HOME="$scratch/data" \
XDG_CACHE_HOME="$scratch/cache" LP_NATIVE_VECTOR_WIDTH=128 \
  "$build/bin/sample_frame" -frames 5 -output "$here/sample-frame-golden.png" -logfile "$scratch/log.txt"
echo "wrote $here/sample-frame-golden.png"
