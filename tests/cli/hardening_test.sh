#!/usr/bin/env bash
# quorvel-cli on bad input and on faults while writing: each case gives the
# designed result or a clear error, never a crash, and never touches a file
# it did not finish.
set -u
CLI=${QUORVEL_CLI:?set QUORVEL_CLI to the quorvel-cli executable}
WORK=$(mktemp -d)
MNT=""
cleanup() {
    [ -n "$MNT" ] && umount "$MNT" 2>/dev/null
    chmod -R u+rwx "$WORK" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
chmod 755 "$WORK"
passed=0 failed=0 skipped=0
# Under Windows (QUORVEL_WINDOWS set): its null device, and no other users,
# file modes, FIFOs or POSIX signals to try.
NULL=/dev/null
on_windows() { [ -n "${QUORVEL_WINDOWS:-}" ]; }
on_windows && NULL=NUL

check() {
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
skip() { skipped=$((skipped + 1)); echo "SKIPPED: $1"; }
equals() { [ "$1" = "$2" ]; }
# run NAME EXPECTED_RC EXPECTED_STDERR ARGS...: exit code and message, and no
# death by a signal (exit codes above 128).
run() {
    local name=$1 rc=$2 msg=$3; shift 3
    "$CLI" "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    check "$name: exit code ($got)" equals "$got" "$rc"
    [ -n "$msg" ] && check "$name: message" equals "$(cat "$WORK/err")" "$msg"
}
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
can_drop_root() { [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; }

# --- input that cannot be opened -------------------------------------------
run "missing input" 1 "Cannot open file $WORK/missing.txt." correct "$WORK/missing.txt" "$WORK/m" "$WORK/f"
run "folder as input" 1 "Cannot open file $WORK." filter "$WORK" "$WORK/m" "$WORK/f"
check "no outputs after failed opens" test ! -e "$WORK/m" -a ! -e "$WORK/f"
printf 'a@b.com\n' >"$WORK/secret.txt"; chmod 000 "$WORK/secret.txt"
if on_windows; then
    skip "unreadable input: no file modes under Windows"
elif can_drop_root; then
    as_nobody "$CLI" correct "$WORK/secret.txt" - "$NULL" >/dev/null 2>"$WORK/err"; rc=$?
    check "unreadable input: exit 1" equals "$rc" 1
    check "unreadable input: message" equals "$(cat "$WORK/err")" "Cannot open file $WORK/secret.txt."
elif [ ! -r "$WORK/secret.txt" ]; then
    run "unreadable input" 1 "Cannot open file $WORK/secret.txt." correct "$WORK/secret.txt" - "$NULL"
else
    skip "unreadable input: permission bits are ignored here and setpriv is missing"
fi

# --- odd but readable input: the designed lines -------------------------------
: >"$WORK/empty"
run "empty file" 0 "" correct "$WORK/empty" "$WORK/m" "$WORK/f"
check "empty file: summary" equals "$(cat "$WORK/out")" "总数：0 符合：0 不符：0"
check "empty file: empty outputs" equals "$(stat -c %s "$WORK/m" "$WORK/f" | tr '\n' ' ')" "0 0 "
head -c 5000 /dev/zero >"$WORK/zeros"
run "only zero bytes" 0 "Line 1 holds a zero byte at byte offset 0; the rest of the input was not read." filter "$WORK/zeros" "$WORK/m" "$WORK/f"
check "only zero bytes: no lines" equals "$(cat "$WORK/out")" "总数：0 符合：0 不符：0"
# UTF-16 read as GBK: up to the first zero byte, as bytes.
printf '\xff\xfea\x00@\x00b\x00\n\x00' >"$WORK/utf16le-bom"
run "UTF-16 LE with mark as GBK" 0 "" filter --encoding gbk "$WORK/utf16le-bom" "$NULL" -
check "UTF-16 LE with mark as GBK: one line of three bytes" equals "$(od -An -tx1 "$WORK/out" | tr -d ' \n')" "40fffe610a"
printf 'a\x00@\x00b\x00' >"$WORK/utf16le"
run "UTF-16 LE without mark" 0 "" correct "$WORK/utf16le" - "$NULL"
check "UTF-16 LE without mark: line a" equals "$(cat "$WORK/out")" "@a"
printf '\xfe\xff\x00a\x00@' >"$WORK/utf16be-bom"
run "UTF-16 BE with mark as GBK" 0 "" filter --encoding gbk "$WORK/utf16be-bom" "$NULL" -
check "UTF-16 BE with mark as GBK: the mark alone" equals "$(od -An -tx1 "$WORK/out" | tr -d ' \n')" "40feff0a"
# Found from the mark: decoded, and written as UTF-8 with a mark.
run "UTF-16 LE with mark" 0 "" filter "$WORK/utf16le-bom" "$NULL" -
check "UTF-16 LE with mark: decoded" equals "$(od -An -tx1 "$WORK/out" | tr -d ' \n')" "efbbbf6140620a"
printf '\xfe\xff\x00a\x00@\xd8\x00' >"$WORK/utf16be-lone"
run "UTF-16 BE, unpaired surrogate" 1 "Cannot read file $WORK/utf16be-lone: it is not valid UTF-16 at byte 6." filter "$WORK/utf16be-lone" "$WORK/m" "$WORK/f"
printf '\xff\xfea\x00@' >"$WORK/utf16le-odd"
run "UTF-16 LE, odd byte count" 1 "Cannot read file $WORK/utf16le-odd: it is not valid UTF-16 at byte 4." correct "$WORK/utf16le-odd" "$WORK/m" "$WORK/f"

# Every byte value, and random binary data: one entry per line, no crash.
for i in $(seq 0 255); do printf "\\x$(printf %02x "$i")"; done >"$WORK/all-bytes"
for cmd in correct filter; do
    run "all byte values ($cmd)" 0 "Line 1 holds a zero byte at byte offset 0; the rest of the input was not read." $cmd "$WORK/all-bytes" "$WORK/m" "$WORK/f"
    check "all byte values ($cmd): one line before the zero byte" equals "$(cat "$WORK/out")" "总数：0 符合：0 不符：0"
done
tail -c 255 "$WORK/all-bytes" >"$WORK/no-zero"   # bytes 1..255: LF and CR split it into three lines
for cmd in correct filter; do
    run "bytes 1-255 ($cmd)" 0 "" $cmd "$WORK/no-zero" "$WORK/m" "$WORK/f"
    check "bytes 1-255 ($cmd): three lines" equals "$(sed -E 's/^总数：([0-9]+).*/\1/' "$WORK/out")" 3
done
head -c 3000000 /dev/urandom >"$WORK/random"
for cmd in correct filter; do
    "$CLI" $cmd --threads 1 "$WORK/random" "$WORK/m1" "$WORK/f1" >"$WORK/out1" 2>"$WORK/err1"; rc1=$?
    "$CLI" $cmd --threads 2 "$WORK/random" "$WORK/m2" "$WORK/f2" >"$WORK/out2" 2>"$WORK/err2"; rc2=$?
    check "random bytes ($cmd): exit 0" equals "$rc1:$rc2" "0:0"
    lines=$(sed -E 's/^总数：([0-9]+).*/\1/' "$WORK/out1")
    check "random bytes ($cmd): one entry per line" equals "$(cat "$WORK/m1" "$WORK/f1" | wc -l)" "$lines"
    check "random bytes ($cmd): threads agree" cmp -s "$WORK/m1" "$WORK/m2"
    check "random bytes ($cmd): threads tell the same zero byte" cmp -s "$WORK/err1" "$WORK/err2"
done

# Very long lines.
head -c 100000 /dev/zero | tr '\0' 'A' >"$WORK/long"; printf '@Example.COM\n' >>"$WORK/long"
for i in 1 2 3; do cat "$WORK/long"; done >"$WORK/long3"
run "100,000-byte lines" 0 "" correct "$WORK/long3" "$WORK/m" "$WORK/f"
check "100,000-byte lines: kept whole, lowered" equals "$(head -c 100000 /dev/zero | tr '\0' 'a')@example.com" "$(head -n 1 "$WORK/f")"
check "100,000-byte lines: summary" equals "$(cat "$WORK/out")" "总数：3 符合：0 不符：3"
head -c 200000000 /dev/zero | tr '\0' 'x' >"$WORK/huge"
run "200 MB without a line end" 0 "" filter "$WORK/huge" "$NULL" "$WORK/f"
check "200 MB without a line end: one entry" equals "$(stat -c %s "$WORK/f")" 257   # "@" + 255 bytes + LF
check "200 MB without a line end: summary" equals "$(cat "$WORK/out")" "总数：1 符合：0 不符：1"

# Out of memory: a clear message and exit 1, not death by a signal.
if [ -n "${QUORVEL_SANITIZED:-}" ]; then
    skip "out of memory: the sanitizers reserve address space that a limit would refuse"
elif on_windows; then
    skip "out of memory: Wine does not start under an address space limit"
else
    ( ulimit -v 300000; "$CLI" correct --threads 1 "$WORK/huge" "$NULL" "$NULL" >/dev/null 2>"$WORK/err" ); rc=$?
    check "out of memory: exit 1 ($rc)" equals "$rc" 1
    check "out of memory: message" equals "$(cat "$WORK/err")" "Out of memory."
fi
rm -f "$WORK/huge"

# --- faults while writing ------------------------------------------------------
printf 'a@b.com\nx\n' >"$WORK/in"
echo precious >"$WORK/keep"
run "output folder missing" 1 "Cannot open file $WORK/none/m." correct "$WORK/in" "$WORK/none/m" "$WORK/keep"
check "output folder missing: other output kept" equals "$(cat "$WORK/keep")" precious

mkdir "$WORK/locked"; echo precious >"$WORK/locked/m"; chmod 555 "$WORK/locked"
if on_windows; then
    skip "read-only folder: no file modes under Windows"
elif can_drop_root; then
    as_nobody "$CLI" correct "$WORK/in" "$WORK/locked/m" "$NULL" >/dev/null 2>"$WORK/err"; rc=$?
    check "read-only folder: exit 1" equals "$rc" 1
    check "read-only folder: message" equals "$(cat "$WORK/err")" "Cannot open file $WORK/locked/m."
    check "read-only folder: file kept" equals "$(cat "$WORK/locked/m")" precious
    check "read-only folder: nothing left" equals "$(ls -A "$WORK/locked")" m
elif [ ! -w "$WORK/locked" ]; then
    run "read-only folder" 1 "Cannot open file $WORK/locked/m." correct "$WORK/in" "$WORK/locked/m" "$NULL"
else
    skip "read-only folder: permission bits are ignored here and setpriv is missing"
fi

mkdir "$WORK/small"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k tmpfs "$WORK/small" 2>/dev/null; then
    MNT="$WORK/small"
    echo precious >"$WORK/small/m"
    yes a@b.com | head -n 40000 >"$WORK/many"
    run "full disk" 1 "Cannot write file $WORK/small/m: No space left on device." correct "$WORK/many" "$WORK/small/m" "$NULL"
    check "full disk: file kept" equals "$(cat "$WORK/small/m")" precious
    check "full disk: no temporary file" equals "$(ls -A "$WORK/small")" m
    umount "$WORK/small"; MNT=""
else
    skip "full disk: cannot mount a small tmpfs here (needs root)"
fi

if on_windows; then
    skip "FIFO output: no FIFOs under Windows"
else
    mkfifo "$WORK/pipe"
    cat "$WORK/pipe" >"$WORK/from-pipe" &
    reader=$!
    run "FIFO output" 0 "" correct "$WORK/in" "$WORK/pipe" "$NULL"
    wait $reader
    check "FIFO output: bytes arrive" equals "$(cat "$WORK/from-pipe")" "a@b.com"
    check "FIFO output: still a FIFO" test -p "$WORK/pipe"
    check "/dev/null still a device" test -c "$NULL"
fi

# --- runs that are stopped -------------------------------------------------------
# A reader that goes away: a write error, reported, with nothing left behind.
mkdir "$WORK/stop"; echo precious >"$WORK/stop/f"
yes 'a@b.com' | head -n 400000 >"$WORK/lines"
"$CLI" correct "$WORK/lines" - "$WORK/stop/f" 2>"$WORK/err" | head -c 10 >/dev/null
rc=${PIPESTATUS[0]}
check "reader goes away: exit 1 ($rc)" equals "$rc" 1
check "reader goes away: message" equals "$(cat "$WORK/err")" "Cannot write file -: Broken pipe."
check "reader goes away: file kept, nothing left" equals "$(ls -A "$WORK/stop"):$(cat "$WORK/stop/f")" "f:precious"

# Interrupted while waiting for input: the temporary files go with it, for
# each signal that stops a run. A signal ignored at the start (nohup, a
# background job) stays ignored, and the run ends as it would have.
temps_in() { # FOLDER COUNT: waits until the folder holds COUNT names
    for _ in $(seq 50); do [ "$(ls -A "$1" | wc -l)" -ge "$2" ] && return 0; sleep 0.1; done
    return 1
}
# outputs_open PID FOLDER: waits until the run holds two files of the folder
# open, its outputs: on Linux they have no name until they are complete, and
# only /proc shows them.
outputs_open() {
    local folder
    folder=$(realpath "$2")
    for _ in $(seq 100); do
        [ "$(ls -l "/proc/$1/fd" 2>/dev/null | grep -c -F " -> $folder/")" -ge 2 ] && return 0
        sleep 0.1
    done
    return 1
}
if on_windows; then
    # Ctrl+C, which Wine makes of SIGINT: the console handler removes them.
    { printf 'a@b.com\n'; sleep 10; } | env --default-signal=INT "$CLI" correct - "$WORK/stop/m" "$WORK/stop/f" 2>/dev/null &
    pid=$!
    check "Ctrl+C: temporary files while running" temps_in "$WORK/stop" 3
    { kill -INT "$pid"; wait "$pid"; } 2>/dev/null
    check "Ctrl+C: file kept, nothing left" equals "$(ls -A "$WORK/stop"):$(cat "$WORK/stop/f")" "f:precious"
else
    mkfifo "$WORK/slow"
    mkdir "$WORK/ignored"
    for sig in TERM INT HUP ignored-INT; do
        if [ "$sig" = ignored-INT ]; then
            env --ignore-signal=INT "$CLI" correct "$WORK/slow" "$WORK/ignored/m" "$WORK/ignored/f" >/dev/null 2>&1 &
            folder=$WORK/ignored
        else
            env --default-signal="$sig" "$CLI" correct "$WORK/slow" "$WORK/stop/m" "$WORK/stop/f" 2>/dev/null &
            folder=$WORK/stop
        fi
        pid=$!
        exec 3>"$WORK/slow"
        printf 'a@b.com\n' >&3
        check "$sig: outputs open while running" outputs_open "$pid" "$folder"
        # Without the shell's note of the signal that stopped its job.
        { kill -"${sig#ignored-}" "$pid"; sleep 0.1; exec 3>&-; wait "$pid"; } 2>/dev/null; rc=$?
        if [ "$sig" = ignored-INT ]; then
            check "$sig: run completed ($rc)" equals "$rc:$(cat "$folder/m"):$(ls -A "$folder" | tr '\n' ' ')" "0:a@b.com:f m "
        else
            check "$sig: stopped by the signal ($rc)" equals "$rc" "$((128 + $(kill -l "$sig")))"
            check "$sig: file kept, nothing left" equals "$(ls -A "$folder"):$(cat "$folder/f")" "f:precious"
        fi
    done

    # Killed outright half-way through a large run with a report: no handler
    # runs, yet nothing is left beside the outputs, and the file being
    # replaced is the old one, whole.
    mkdir "$WORK/killed"; echo precious >"$WORK/killed/m"
    yes 'Zhang.Wei@Example.COM' | head -n 3000000 >"$WORK/many"
    "$CLI" correct --report "$WORK/killed/r.csv" "$WORK/many" "$WORK/killed/m" "$WORK/killed/f" \
        >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1000); do # until some 32 MB of its 260 are written
        written=$(awk '/^wchar:/ { print $2 }' "/proc/$pid/io" 2>/dev/null)
        [ "${written:-0}" -ge $((32 << 20)) ] && break
        sleep 0.01
    done
    { kill -KILL "$pid"; wait "$pid"; } 2>/dev/null; rc=$?
    check "SIGKILL half-way: killed ($rc)" equals "$rc" 137
    check "SIGKILL half-way: old file whole, nothing else" \
        equals "$(ls -A "$WORK/killed" | tr '\n' ' '):$(cat "$WORK/killed/m")" "m :precious"
    rm -r "$WORK/many" "$WORK/killed"
fi

# An input cut short by another program while it is read: a read error,
# reported, with nothing left behind, not a crash; with one thread and with
# the workers reading.
for threads in 1 2; do
    rm -f "$WORK/stop/m"
    yes 'Zhang.Wei@Example.COM' | head -c 256M >"$WORK/shrinks"
    "$CLI" correct --threads "$threads" "$WORK/shrinks" "$WORK/stop/m" "$WORK/stop/f" 2>"$WORK/err" &
    pid=$!
    if on_windows; then
        for _ in $(seq 500); do [ "$(ls -A "$WORK/stop" | wc -l)" -ge 3 ] && break; sleep 0.01; done
    else
        outputs_open "$pid" "$WORK/stop"
    fi
    truncate -s 0 "$WORK/shrinks"
    wait "$pid"; rc=$?
    check "input cut short, $threads threads: exit 1 ($rc)" equals "$rc" 1
    check "input cut short, $threads threads: message" equals "$(cat "$WORK/err")" \
        "Cannot read file $WORK/shrinks: it was cut short while being read."
    check "input cut short, $threads threads: file kept, nothing left" \
        equals "$(ls -A "$WORK/stop"):$(cat "$WORK/stop/f")" "f:precious"
    rm -f "$WORK/shrinks"
done

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
