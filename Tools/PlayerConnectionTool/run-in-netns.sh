#!/bin/sh
# Runs a command in a user and network namespace of its own with only
# loopback (multicast routed to it, ICMP sockets for group 0), so nothing it
# sends can leave the machine. Exits 77 (skipped) where the machine does not
# allow such a namespace.
set -u
setup='ip link set lo up multicast on && ip route add 224.0.0.0/4 dev lo'
if ! unshare -rn sh -c "$setup" 2>/dev/null; then
    echo "skipped: no user and network namespace on this machine"
    exit 77
fi
exec unshare -rn sh -c "$setup && (echo '0 0' > /proc/sys/net/ipv4/ping_group_range) 2>/dev/null; exec \"\$@\"" sh "$@"
