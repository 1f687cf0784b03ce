#!/bin/sh
# Runs the player on the sample game in batch mode for a few seconds, started
# with -play so that the title goes straight on to the game level, quits it
# through its quit path and checks the log: the title, then the game level,
# loaded, the walker
# reached both of its points in turn, the spinner's script saw its Animator
# go from "Idle" to "Spin", and nothing but the goal's, the
# pendulum's and the crate probe's lines were logged with a source location
# (every error, warning and assert carries one).
set -u
player="$1"
log="$2"
rm -f "$log"
"$player" -batchmode -play -logfile "$log" &
pid=$!
sleep 4
# A loaded machine may need longer for the bundle the first level loads and
# for the pendulum's first second of play, the walker's two walks and the
# spinner's first second and a quarter in "Idle".
tries=0
while [ "$tries" -lt 40 ] && ! { grep -q "Bundle loaded: " "$log" && grep -q "Pendulum swing 1" "$log" &&
        grep -q "Crate asleep" "$log" && grep -q "NavWalker arrived 2 " "$log" &&
        grep -q "Spinner state Spin" "$log"; } 2>/dev/null; do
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
if ! grep -q "^Level loaded 0 Title" "$log" || ! grep -q "^Level loaded 1 Game" "$log"; then
    echo "the title and the game level did not both start"
    cat "$log"
    exit 1
fi
if ! grep -q "Completed reload" "$log"; then
    echo "the game's scripts were not loaded"
    cat "$log"
    exit 1
fi
if ! grep -q "Bundle loaded: SampleTexture" "$log"; then
    echo "the game's bundle was not loaded"
    cat "$log"
    exit 1
fi
# The goal's script logs once when the crate lands in it; nothing else may
# carry a source location.
if [ "$(grep -c "Goal reached: " "$log")" -gt 1 ]; then
    echo "the goal was reached more than once:"
    grep "Goal reached: " "$log"
    exit 1
fi
# The pendulum's clip event reaches its script.
if ! grep -q "Pendulum swing 1" "$log"; then
    echo "the pendulum's event was not heard"
    cat "$log"
    exit 1
fi
# The crate's probe sees the crate from above, then sees it come to rest.
if ! grep -q "Probe hit: Crate" "$log" || ! grep -q "Crate asleep" "$log"; then
    echo "the crate's probe did not report"
    cat "$log"
    exit 1
fi
# The walker goes round the pillar to the second point, (-1, 3.5), then back
# to the first, (-4, 3.5): its first two arrivals in that order, each within
# a few centimetres past its stopping distance of the point.
if ! grep "NavWalker arrived " "$log" | head -n 2 | awk '
        NR == 1 { ok = $3 == "1" && $6 == "second" && ($9 + 1) ^ 2 + ($11 - 3.5) ^ 2 < 0.15 ^ 2 }
        NR == 2 { ok = ok && $3 == "2" && $6 == "first" && ($9 + 4) ^ 2 + ($11 - 3.5) ^ 2 < 0.15 ^ 2 }
        END { exit !(ok && NR == 2) }'; then
    echo "the walker's arrivals are not logged in order at its points:"
    grep "NavWalker" "$log"
    exit 1
fi
# The spinner's script raises "Speed" past 0.5 well within Idle's first
# pass: it finds the layer in "Idle", then, once Idle's end and the quarter
# of a pass the cross-fade takes are behind it, in "Spin" (named by the
# state hashes it compares).
if ! grep "Spinner state " "$log" | head -n 2 | awk '
        NR == 1 { ok = $3 == "Idle" }
        NR == 2 { ok = ok && $3 == "Spin" && $7 + 0 > 1.0 && $10 + 0 > 0.5 }
        END { exit !(ok && NR == 2) }'; then
    echo "the spinner's script did not log Idle then Spin:"
    grep "Spinner" "$log"
    exit 1
fi
if grep "(Filename: " "$log" | grep -v "(Filename: Assets/Scripts/GoalTrigger.cs " |
        grep -v "(Filename: Assets/Scripts/GroundProbe.cs " | grep -qv "(Filename: Assets/Scripts/PendulumSwing.cs "; then
    echo "the player logged messages:"
    grep -B3 "(Filename: " "$log"
    exit 1
fi
exit 0
