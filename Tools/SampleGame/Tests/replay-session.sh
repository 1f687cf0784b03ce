#!/usr/bin/env bash
# Replays the recorded session (session.log beside this script) in the
# player in batch mode and checks the game's own log lines against the
# recording's (session-expected.txt): every "Level loaded", "Coin taken",
# "You win time" and "Quit" line equal, "Positions frame" lines equal within
# 1 cm (compare-session-lines.awk). The replay must play the whole log: no
# record read wrong, and the last frame the recording's.
#
#   replay-session.sh <player> <work folder> [player options...]
#   replay-session.sh <player> <work folder> --missing-log
#
# With --missing-log it replays a log that is not there: the player must say
# so and exit with status 1.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
player=$1
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
export XDG_CACHE_HOME="$work/cache" LP_NATIVE_VECTOR_WIDTH=128

if [ "${1:-}" = --missing-log ]; then
  timeout 300 "$player" -batchmode -replay "$work/no-such.log" -logfile "$work/start.log"
  status=$?
  if [ "$status" != 1 ] || ! grep -q "Failed to open the replay log '$work/no-such.log': there is no such file" "$work/start.log"; then
    echo "a missing log: status $status (1 expected), and the player's log:"
    cat "$work/start.log"
    exit 1
  fi
  exit 0
fi

# A hang is the test's timeout; this one leaves the player's log to read.
timeout 900 "$player" -batchmode "$@" -replay "$here/session.log" -logfile "$work/start.log"
status=$?
run_log=$(ls "$work"/state/Tovix/Reproductions/Replay-*/PlayerComplete.log 2>/dev/null | head -n 1)
if [ "$status" != 0 ] || [ -z "$run_log" ]; then
  echo "the replay ended with status $status; the player's log:"
  cat "$work/start.log" ${run_log:+"$run_log"}
  exit 1
fi
# A record read out of place: the replay left the recording's path.
if grep -E "Failed to read: |Error reading reproduce|Aborting Reproduction playback|no realtime calls recorded" "$run_log"; then
  echo "the replay did not read the log as it was written; the run's log: $run_log"
  exit 1
fi
recorded=$(grep -o EndOfFrame "$here/session.log" | wc -l)
if grep -q "^Replay finished: " "$run_log" && ! grep -q "^Replay finished: the log ends with frame $recorded\$" "$run_log"; then
  echo "the recording has $recorded frames; the replay:"
  grep "^Replay finished: " "$run_log"
  exit 1
fi

grep -E '^(Level loaded|Coin taken|Positions frame|You win time|Quit)( |$)' "$run_log" >"$work/replayed.txt"
if ! awk -f "$here/compare-session-lines.awk" "$here/session-expected.txt" "$work/replayed.txt"; then
  echo "the replay's game lines differ from the recording's; the run's log: $run_log"
  exit 1
fi
echo "replayed $recorded frames; $(wc -l <"$work/replayed.txt") game lines as recorded"
exit 0
