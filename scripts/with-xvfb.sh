#!/usr/bin/env bash
# Runs a command with DISPLAY pointing at a private Xvfb server, then stops
# that server by its process ID. Without Xvfb the command runs as it is (tests
# that need a window then skip).
set -uo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  "$@"
  exit $?
fi

fdfile=$(mktemp)
# -displayfd picks a free display number and writes it once the server is up.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb_pid=$!
stop() { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$fdfile"; }
trap stop EXIT

for _ in $(seq 100); do
  [ -s "$fdfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
display=$(head -n1 "$fdfile" | tr -d '[:space:]')
if [ -n "$display" ]; then
  export DISPLAY=":$display"
else
  echo "Xvfb did not start; running without a display" >&2
  unset DISPLAY
fi
"$@"
