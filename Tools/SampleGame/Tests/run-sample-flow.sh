#!/bin/sh
# The sample game's levels through the real player in batch mode.
#
#   run-sample-flow.sh <player> <log> play    started with -play: the title
#                                             starts, then the game level
#   run-sample-flow.sh <player> <log> title   the title alone keeps running:
#                                             its balls fall onto the floor and
#                                             bounce, nothing else is loaded
#                                             and nothing is logged with a
#                                             source location
#   run-sample-flow.sh <player> <log> window  in its window on the display, by
#                                             hand through xdotool: a click on
#                                             "Play" loads the game level,
#                                             Escape quits (skipped, status 77,
#                                             without a display or xdotool)
#   run-sample-flow.sh <sample_frame> <log> win
#                                             the win level shown on its own
#                                             (no play before it): it tells
#                                             that it started and a time of 0
set -u
player="$1"
log="$2"
mode="$3"
floor_top=-1.0 # SampleTitleLevel.h: kFloorTopY
ball_radius=0.3 # kBallRadius

if [ "$mode" = win ]; then
    rm -f "$log"
    folder=$(dirname "$log")
    if ! "$player" -level 2 -frames 3 -output "$folder/sample-flow-win.png" -logfile "$log" >/dev/null; then
        echo "sample_frame failed on the win level"
        cat "$log"
        exit 1
    fi
    if ! grep -q "^Level loaded 2 Win" "$log" || ! grep -q "^You win time 0.00$" "$log"; then
        echo "the win level did not tell that it started, or its time"
        cat "$log"
        exit 1
    fi
    if grep -q "(Filename: " "$log"; then
        echo "the player logged messages:"
        grep -B3 "(Filename: " "$log"
        exit 1
    fi
    exit 0
fi

if [ "$mode" = window ]; then
    if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null 2>&1; then
        echo "no display or no xdotool"
        exit 77
    fi
    rm -f "$log"
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # A stored windowed choice skips the configuration dialog.
    mkdir -p "$scratch/config/player"
    printf 'i\tScreenmanager Is Fullscreen mode\t0\ni\tScreenmanager Press alt to display\t1\n' \
        >"$scratch/config/player/PlayerPrefs"
    XDG_CONFIG_HOME="$scratch/config" "$player" -logfile "$log" &
    pid=$!
    wait_for() {
        tries=0
        while [ "$tries" -lt 120 ] && ! grep -q "$1" "$log" 2>/dev/null; do
            sleep 0.5
            tries=$((tries + 1))
        done
        grep -q "$1" "$log" 2>/dev/null
    }
    fail() {
        echo "$1"
        kill -TERM "$pid" 2>/dev/null
        wait "$pid"
        cat "$log"
        exit 1
    }
    wait_for "^Level loaded 0 Title" || fail "the title did not start"
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "no visible window of the player"
    # The button is at the middle of the screen.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync --window "$window" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
    wait_for "^Level loaded 1 Game" || fail "a click on Play did not start the game level"
    xdotool key --window "$window" Escape
    wait_for "^Quit$" || fail "Escape did not ask to quit"
    wait "$pid"
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "player exited with status $status"
        cat "$log"
        exit 1
    fi
    exit 0
fi

case "$mode" in
play) options="-play" ;;
title) options="" ;;
*) echo "unknown mode $mode"; exit 2 ;;
esac

reached() {
    case "$mode" in
    play) grep -q "^Level loaded 1 Game" "$log" ;;
    title) grep -q "^Bounce Ball1 2 " "$log" && grep -q "^Bounce Ball2 2 " "$log" && grep -q "^Bounce Ball3 2 " "$log" ;;
    esac
}

rm -f "$log"
# shellcheck disable=SC2086 # no option, or one
"$player" -batchmode $options -logfile "$log" &
pid=$!
# A loaded machine may take a while to start the player and load the level.
tries=0
while [ "$tries" -lt 120 ] && ! reached 2>/dev/null; do
    sleep 0.5
    tries=$((tries + 1))
done
kill -TERM "$pid"
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "player exited with status $status"
    cat "$log"
    exit 1
fi
title=$(grep -n "^Level loaded 0 Title" "$log" | head -n 1 | cut -d: -f1)
if [ -z "$title" ]; then
    echo "the title did not start"
    cat "$log"
    exit 1
fi
if [ "$mode" = play ]; then
    game=$(grep -n "^Level loaded 1 Game" "$log" | head -n 1 | cut -d: -f1)
    if [ -z "$game" ] || [ "$game" -lt "$title" ]; then
        echo "the game level did not start after the title"
        cat "$log"
        exit 1
    fi
    exit 0
fi
if grep -q "^Level loaded [12] " "$log"; then
    echo "the title went on to another level by itself"
    cat "$log"
    exit 1
fi
# Each ball lands on the floor's top, leaves it and lands again later. The
# step that finds the contact also bounces the ball back up, so it is seen
# within a fixed step's fall of resting a radius above the floor (well below
# the platform's top).
if ! grep "^Bounce Ball" "$log" | awk -v top="$floor_top" -v radius="$ball_radius" '
        { n[$2 " " $3] = $5; y[$2 " " $3] = $7 }
        END {
            ok = 1
            for (b = 1; b <= 3; ++b) {
                first = "Ball" b " 1"; second = "Ball" b " 2"
                d = y[first] - (top + radius)
                ok = ok && (first in n) && (second in n) && d * d < 0.25 * 0.25 && n[second] > n[first]
            }
            exit !ok
        }'; then
    echo "the title's balls did not land on the floor and bounce:"
    grep "^Bounce " "$log"
    exit 1
fi
if grep -q "(Filename: " "$log"; then
    echo "the player logged messages:"
    grep -B3 "(Filename: " "$log"
    exit 1
fi
exit 0
