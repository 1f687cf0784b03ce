#!/bin/sh
# Runs a command with a runtime folder of its own (XDG_RUNTIME_DIR) in the
# temporary folder, removed when it ends, unless one is set already. Without
# one, every process that starts the sound server's client (each player and
# audio test) leaves a fresh pulse-* folder in the temporary folder.
if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    exec "$@"
fi
folder=$(mktemp -d "${TMPDIR:-/tmp}/tovix-runtime-XXXXXX") || exec "$@"
chmod 700 "$folder"
trap 'rm -rf "$folder"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
XDG_RUNTIME_DIR="$folder" "$@"
