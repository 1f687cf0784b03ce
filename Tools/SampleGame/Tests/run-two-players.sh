#!/bin/sh
# Two batch players of the sample game on 127.0.0.1: one hosts, the other
# joins; each quits by itself a number of frames after the session began. Each
# must have logged the other's character where the other logged itself, within
# 5 cm: the other's "Net other" lines against the owner's "Net self" lines
# (their frames are each player's own, so every line is compared with the
# owner's position nearest to it).
set -u
player="$1"
folder="$2"
frames=300
mkdir -p "$folder"
host_log="$folder/host.log"
client_log="$folder/client.log"

# A UDP port free at the moment; taken again a moment later only by bad luck,
# then the host says so and another is tried.
free_port() {
    /usr/bin/python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

# Waits at most the seconds given for the process; its exit status, or 124
# (killed) when it was still running.
wait_for() {
    pid=$1
    seconds=$2
    while [ "$seconds" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
        sleep 1
        seconds=$((seconds - 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return 124
    fi
    wait "$pid"
}

attempt=0
while :; do
    attempt=$((attempt + 1))
    port=$(free_port)
    rm -f "$host_log" "$client_log"
    # The host outlives the client: the other's character leaves with them.
    "$player" -batchmode -logfile "$host_log" -host -port "$port" -quit-after-frames $((frames + 100)) &
    host=$!
    "$player" -batchmode -logfile "$client_log" -connect 127.0.0.1 -port "$port" -quit-after-frames "$frames" &
    client=$!
    wait_for "$host" 150
    host_status=$?
    if [ "$attempt" -lt 3 ] && grep -q "Net could not host" "$host_log" 2>/dev/null; then
        kill -KILL "$client" 2>/dev/null
        wait "$client" 2>/dev/null
        continue
    fi
    wait_for "$client" 60
    client_status=$?
    break
done

for side in host client; do
    eval status=\$${side}_status
    if [ "$status" -ne 0 ]; then
        echo "the $side player exited with status $status"
        cat "$folder/$side.log"
        exit 1
    fi
done

# Every "Net other" line of one log within 5 cm of the other log's "Net self"
# line nearest in frame, and apart from the viewer's own character (the
# joining player's starts beside the host's); at least three of each.
compare() {
    viewer="$1"
    owner="$2"
    awk -v lines_of_owner="$owner" '
        $1 == "Net" && $2 == "self" && $3 == "frame" { own[$4] = $5 " " $6 " " $7 }
        BEGIN {
            while ((getline line < lines_of_owner) > 0) {
                split(line, f, " ")
                if (f[1] == "Net" && f[2] == "self" && f[3] == "frame") {
                    n++; frame[n] = f[4]; x[n] = f[5]; y[n] = f[6]; z[n] = f[7]
                }
            }
        }
        $1 == "Net" && $2 == "other" && $3 == "frame" {
            seen++
            best = -1
            for (i = 1; i <= n; i++) {
                d = ($5 - x[i]) ^ 2 + ($6 - y[i]) ^ 2 + ($7 - z[i]) ^ 2
                gap = ($4 - frame[i]) ^ 2
                if (best < 0 || gap < bestGap || (gap == bestGap && d < best)) { best = d; bestGap = gap }
            }
            if (best < 0 || best > 0.05 ^ 2) {
                print "frame " $4 ": the other at " $5 " " $6 " " $7 " is not where it logged itself"
                bad++
            }
            split(own[$4], o, " ")
            if (!($4 in own) || ($5 - o[1]) ^ 2 + ($6 - o[2]) ^ 2 + ($7 - o[3]) ^ 2 < 0.5 ^ 2) {
                print "frame " $4 ": the other at " $5 " " $6 " " $7 " stands where the viewer does (" own[$4] ")"
                bad++
            }
        }
        END { if (n < 3 || seen < 3) print "too few lines: " n " self, " seen " other"; exit bad > 0 || n < 3 || seen < 3 }' "$viewer"
}

if ! compare "$host_log" "$client_log" || ! compare "$client_log" "$host_log"; then
    echo "host:"
    grep "^Net " "$host_log"
    echo "client:"
    grep "^Net " "$client_log"
    exit 1
fi
exit 0
