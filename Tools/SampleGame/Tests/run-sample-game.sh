#!/bin/sh
# Runs the player on the sample game in batch mode for a few seconds, quits it
# through its quit path and checks the log: the game loaded, and nothing but
# the goal's, the pendulum's and the crate probe's lines were logged with a
# source location (every error, warning and assert carries one).
set -u
player="$1"
log="$2"
rm -f "$log"
"$player" -batchmode -logfile "$log" &
pid=$!
sleep 4
# A loaded machine may need longer for the bundle the first level loads and
# for the pendulum's first second of play.
tries=0
while [ "$tries" -lt 40 ] && ! { grep -q "Bundle loaded: " "$log" && grep -q "Pendulum swing 1" "$log" && grep -q "Crate asleep" "$log"; } 2>/dev/null; do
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
if grep "(Filename: " "$log" | grep -v "(Filename: Assets/Scripts/GoalTrigger.cs " |
        grep -v "(Filename: Assets/Scripts/GroundProbe.cs " | grep -qv "(Filename: Assets/Scripts/PendulumSwing.cs "; then
    echo "the player logged messages:"
    grep -B3 "(Filename: " "$log"
    exit 1
fi
exit 0
