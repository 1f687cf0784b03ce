#!/usr/bin/env python3
"""Plays a development tool against the real player, on loopback only.

Runs the player in batch mode on a copy of the sample game's folder whose data
folder asks for the development-tool link ("listen <guid> 0 1": wait for a tool
at start-up), then, as a tool would: joins the discovery group, parses the
player's datagram, connects to the port it names, switches the profiler on,
decodes the frame stream of the profiler frames it receives (its own decoder,
written from the stream format), receives log lines, asks for an object memory
snapshot and checks it, quits the player and waits for the quit message.

Must run in a network namespace that has only loopback (run-in-netns.sh), so
that the discovery datagrams never leave the machine. Every wait is bounded.
"""
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

MAGIC = 0x4E8F
GROUP, DISCOVERY_PORT = "225.0.0.222", 54997
WHOAMI = re.compile(r"\[IP\] (\S+) \[Port\] (\d+) \[Flags\] (\d+) \[Guid\] (\d+) \[EditorId\] (\d+) "
                    r"\[Version\] (-?\d+) \[Id\] (\S+) \[Debug\] (-?\d+)")
STREAM_VERSION = 0x20122123
END = 0xAFAFAFAF


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Words:
    """A bounded reader of little-endian 32-bit words."""

    def __init__(self, data):
        check(len(data) % 4 == 0, "payload of %d bytes is not whole words" % len(data))
        self.words = struct.unpack("<%dI" % (len(data) // 4), data)
        self.data = data
        self.at = 0

    def word(self):
        check(self.at < len(self.words), "stream ends early at word %d" % self.at)
        self.at += 1
        return self.words[self.at - 1]

    def int(self):
        value = self.word()
        return value - (1 << 32) if value >= 1 << 31 else value

    def skip(self, count):
        check(count >= 0 and self.at + count <= len(self.words), "count %d runs past the stream" % count)
        self.at += count

    def string(self):
        start = self.at * 4
        end = self.data.find(b"\0", start)
        check(end >= 0, "unterminated string")
        text = self.data[start:end]
        self.skip(len(text) // 4 + 1)
        return text.decode("utf-8", "replace")


def decode_frame(payload):
    """Walks a whole frame stream; returns (thread names, sample counts)."""
    r = Words(payload)
    check(r.word() == 1, "byte-order flag is not 1")
    check(r.word() == STREAM_VERSION, "wrong stream version")
    r.skip(2 + 3)                      # reserved words, start time, frame time, GPU time
    r.skip(15 + 14)                    # memory statistics
    r.word()                           # class-count array length
    while r.int() != -1:               # (class ID, count) pairs up to -1
        r.word()
    r.skip(24 + 5 + 20 + 3 + 20 + 14 + 14)
    threads = r.int()
    check(0 < threads < 64, "implausible thread count %d" % threads)
    names, counts = [], []
    for _ in range(threads):
        names.append(r.string())
        samples = r.int()
        check(0 <= samples < 1 << 20, "implausible sample count")
        r.skip(3 * samples)
        r.skip(3 * r.int())            # GPU samples
        r.skip(2 * r.int())            # managed allocations
        for _ in range(samples):
            if r.word() == 1:
                r.string()
                r.word()
        r.skip(r.int())                # warning samples
        counts.append(samples)
    check(r.word() == END, "no end marker")
    check(r.at == len(r.words), "words after the end marker")
    return names, counts


def decode_snapshot(payload):
    """Returns the entries of an object memory snapshot after checking its frame."""
    r = Words(payload)
    check((r.word(), r.word()) == (1, 2), "snapshot head is not 1, 2")
    references = r.int()
    r.skip(references)
    count = r.int()
    entries = []
    for _ in range(count):
        instance, size, refs, reason = r.int(), r.int(), r.int(), r.int()
        entries.append((instance, size, refs, reason, r.string(), r.string()))
    check(r.word() == END, "snapshot has no end marker")
    check(r.at == len(r.words), "words after the snapshot's end")
    check(sum(e[2] for e in entries) == references, "reference counts do not add up to R")
    return entries


class Link:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""
        self.seen = []

    def send(self, message_id, payload=b""):
        self.sock.sendall(struct.pack("<HHI", MAGIC, message_id, len(payload)) + payload)

    def next(self, wanted, timeout):
        """The next message with an id in wanted; others are kept in seen."""
        deadline = time.monotonic() + timeout
        while True:
            while len(self.buffer) >= 8:
                magic, message_id, size = struct.unpack("<HHI", self.buffer[:8])
                check(magic == MAGIC, "bad magic 0x%x from the player" % magic)
                if len(self.buffer) < 8 + size:
                    break
                payload = self.buffer[8:8 + size]
                self.buffer = self.buffer[8 + size:]
                self.seen.append(message_id)
                if message_id in wanted:
                    return message_id, payload
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("no message %s within %.1f s (seen %s)" % (wanted, timeout, sorted(set(self.seen))))
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(1 << 20)
            except socket.timeout:
                continue
            if not chunk:
                raise Failure("the player closed the link before %s" % (wanted,))
            self.buffer += chunk


def make_app_folder(bin_dir, root):
    """The player beside a data folder of links into the sample game's, plus the configuration."""
    player = os.path.join(root, "player")
    try:
        os.link(os.path.join(bin_dir, "player"), player)
    except OSError:
        shutil.copy2(os.path.join(bin_dir, "player"), player)
    os.symlink(os.path.join(bin_dir, "Contents"), os.path.join(root, "Contents"))
    data = os.path.join(root, "Data")
    os.mkdir(data)
    for name in os.listdir(os.path.join(bin_dir, "Data")):
        os.symlink(os.path.join(bin_dir, "Data", name), os.path.join(data, name))
    with open(os.path.join(data, "PlayerConnectionConfigFile"), "w") as config:
        config.write("listen 4294967295 0 1")
    return player


def discover(timeout):
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    receiver.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    receiver.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    receiver.bind(("", DISCOVERY_PORT))
    receiver.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                        socket.inet_aton(GROUP) + socket.inet_aton("0.0.0.0"))
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            receiver.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                datagram, sender = receiver.recvfrom(2048)
            except socket.timeout:
                continue
            check(datagram.endswith(b"\0"), "the datagram has no terminating zero")
            match = WHOAMI.fullmatch(datagram[:-1].decode())
            check(match is not None, "the datagram does not fit the whoami format: %r" % datagram)
            return match, sender
    finally:
        receiver.close()
    raise Failure("no discovery datagram within %.1f s" % timeout)


def run(bin_dir, work):
    player = make_app_folder(bin_dir, work)
    log_path = os.path.join(work, "player.log")
    process = subprocess.Popen([player, "-batchmode", "-logfile", log_path],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    link = None
    try:
        match, sender = discover(10.0)
        port, flags, guid, editor = int(match.group(2)), int(match.group(3)), int(match.group(4)), int(match.group(5))
        check(55000 <= port <= 55511, "listen port %d outside 55000-55511" % port)
        check(flags == 3, "flags %d: expected 2 + 1 (waiting for a tool)" % flags)
        check(guid != 0 and editor == 4294967295, "guid %d, editor id %d" % (guid, editor))
        check(int(match.group(6)) == 1048832, "protocol version %s" % match.group(6))
        check(match.group(7).startswith("OSXPlayer("), "id %s" % match.group(7))

        link = Link(socket.create_connection(("127.0.0.1", port), timeout=5))
        link.send(33, struct.pack("<i", 1))
        frames = 0
        deadline = time.monotonic() + 10
        while frames < 3:
            check(time.monotonic() < deadline, "fewer than 3 profiler frames within 10 s")
            _, payload = link.next({32}, 10)
            names, counts = decode_frame(payload)
            check(all(names), "a thread without a name")
            check(counts[0] >= 1, "a frame without its root sample")
            frames += 1

        # A too-short enable message is refused with a logged error: the log
        # reaches the tool both as a console line (100) and a clean entry (101).
        link.send(33, b"\x01")
        got = set()
        while got != {100, 101}:
            message_id, text = link.next({100, 101}, 10)
            if b"Profiler enable message" in text:
                got.add(message_id)

        link.send(40)
        _, payload = link.next({41}, 10)
        entries = decode_snapshot(payload)
        objects = [e for e in entries if e[3] != 10]
        not_objects = [e for e in entries if e[3] == 10]
        check(len(objects) > 0, "the snapshot lists no object")
        check([e[5] for e in entries[-3:]] ==
              ["System.ExecutableAndDlls", "ManagedHeap.UsedSize", "ManagedHeap.ReservedUnusedSize"],
              "the snapshot does not end with its three totals")
        check(len(entries) == len(objects) + len(not_objects), "entry count")
        check(all(e[0] != 0 for e in objects), "an object entry without an instance ID")
        check(any(e[5] == "GameObject" for e in objects), "no game object in the snapshot")

        process.send_signal(signal.SIGTERM)
        link.next({301}, 10)
        status = process.wait(timeout=20)
        check(status == 0, "the player exited with %d" % status)
        print("player connection: %d frames decoded, %d snapshot entries (%d objects), quit message received"
              % (frames, len(entries), len(objects)))
        return 0
    except Failure as failure:
        print("FAILED: %s" % failure)
        if os.path.exists(log_path):
            with open(log_path, errors="replace") as log:
                print(log.read()[-4000:])
        return 1
    finally:
        if link is not None:
            link.sock.close()
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    if len(sys.argv) != 2:
        print("usage: player_connection_tool.py <folder of the built player and its Data>")
        return 2
    work = tempfile.mkdtemp(prefix="tovix-devtool-")
    try:
        return run(os.path.abspath(sys.argv[1]), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
