#!/usr/bin/env bash
# Records the session of the sample game that the replay tests play back:
#
#   Tools/SampleGame/Tests/record-session.sh [build folder] [--by-hand]
#
# The player runs in its window in record mode (an instruction file in a user
# state folder of its own), on a private Xvfb display, and xdotool plays the
# steps of session-plan.txt (beside this script) on the window; its last step
# presses Escape, which quits the game. The recording becomes session.log
# beside this script, and the game's own log lines (levels, coins, positions,
# the win, the quit) session-expected.txt. With --by-hand the window opens on
# your display instead and you play; quit the game (Escape) to end it.
#
# Then write the goldens (update-session-goldens.sh) after setting their frames
# in session-frames.txt. Look at the pictures before committing them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build=build
by_hand=0
for arg in "$@"; do
  case "$arg" in
    --by-hand) by_hand=1 ;;
    -*) echo "usage: $0 [build folder] [--by-hand]" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
build=$(cd "$build" && pwd)
player="$build/bin/player"
[ -x "$player" ] || { echo "no player at $player (make build first)" >&2; exit 1; }

# A display of our own for the scripted session (the keys must not reach
# anything else).
if [ "$by_hand" = 0 ] && [ -z "${RECORD_SESSION_ON_XVFB:-}" ]; then
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
    { echo "the scripted session needs Xvfb and xdotool (scripts/install-deps.sh)" >&2; exit 1; }
  exec env RECORD_SESSION_ON_XVFB=1 "$repo/scripts/with-xvfb.sh" "$0" "$@"
fi
[ -n "${DISPLAY:-}" ] || { echo "no display to open the player's window on" >&2; exit 1; }

scratch=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
# Preferences, state and caches of the run's own: the window opens at the
# game's default size, the size batch-mode replays draw at.
export XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" LP_NATIVE_VECTOR_WIDTH=128
run="$XDG_STATE_HOME/Tovix/Reproductions/session"
mkdir -p "$XDG_STATE_HOME/Tovix"
# Screenshots are not kept: the goldens are drawn from the replay.
printf '%s\n-recordInput\n-disableScreenshots\n' "$run" >"$XDG_STATE_HOME/Tovix/GlobalPlaybackInstructions.log"
log="$run/Reproduction.log"

"$player" -logfile "$scratch/start.log" &
pid=$!

# Frames recorded so far: the log's end-of-frame tags.
frames() { { grep -o EndOfFrame "$log" 2>/dev/null || true; } | wc -l; }
alive() { kill -0 "$pid" 2>/dev/null; }

if [ "$by_hand" = 1 ]; then
  echo "Play in the player's window on $DISPLAY; Escape quits and ends the recording."
  wait "$pid" || true
  pid=
else
  # The window, once it shows (a loaded machine may take long to start).
  window=
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    alive || break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "the player's window did not show; its log:" >&2; cat "$scratch/start.log" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  started=$(date +%s.%N)

  # Each step waits for its time: "<n>" frames recorded, or "<s>s" seconds
  # since the window showed.
  step=0
  while read -r when what rest; do
    case "$when" in ''|'#'*) continue ;; esac
    step=$((step + 1))
    while alive; do
      case "$when" in
        *s) awk -v now="$(date +%s.%N)" -v t0="$started" -v s="${when%s}" 'BEGIN { exit !(now - t0 >= s) }' && break ;;
        *) [ "$(frames)" -ge "$when" ] && break ;;
      esac
      sleep 0.05
    done
    alive || { echo "the player ended before step $step ($when $what $rest)" >&2; break; }
    set -- $rest
    case "$what" in
      key)
        case "$1" in
          down) xdotool keydown "$2" ;;
          up) xdotool keyup "$2" ;;
          press) xdotool key "$2" ;;
          *) echo "session-plan.txt step $step: key down|up|press <name>" >&2; exit 1 ;;
        esac ;;
      mouse)
        case "$1" in
          move) xdotool mousemove --window "$window" "$2" "$3" ;;
          down) xdotool mousedown "$2" ;;
          up) xdotool mouseup "$2" ;;
          click) xdotool click "$2" ;;
          *) echo "session-plan.txt step $step: mouse move <x> <y>|down|up|click <button>" >&2; exit 1 ;;
        esac ;;
      *) echo "session-plan.txt step $step: unknown action '$what'" >&2; exit 1 ;;
    esac
  done <"$here/session-plan.txt"

  # Escape quits the game; one that does not is ended through the player's
  # own quit path (a terminate request) after 15 s, which closes the log too.
  for _ in $(seq 150); do alive || break; sleep 0.1; done
  if alive; then
    echo "the game did not quit after the plan's last step: ending it through the quit path"
    kill -TERM "$pid"
  fi
  status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || { echo "the player exited with status $status; its log:" >&2; cat "$run/PlayerComplete.log" >&2; exit 1; }
fi

[ -s "$log" ] || { echo "nothing was recorded; the player's log:" >&2; cat "$scratch/start.log" >&2; exit 1; }
cp "$log" "$here/session.log"
grep -E '^(Level loaded|Coin taken|Positions frame|You win time|Quit)( |$)' "$run/PlayerComplete.log" \
  >"$here/session-expected.txt" || true
echo "recorded $(frames) frames: $here/session.log"
echo "the game's lines ($(wc -l <"$here/session-expected.txt")): $here/session-expected.txt"
echo "next: set the frames in $here/session-frames.txt, then $here/update-session-goldens.sh $build"
