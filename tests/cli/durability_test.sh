#!/usr/bin/env bash
# quorvel-cli puts each output file on the disk before it gives the file its
# name: no output shows that, so its system calls are traced. For each
# output, a sync of its descriptor must have finished after the last write
# to it and before the link or rename that put it in place. Exits 77 (skipped) where strace cannot
# trace.
set -u
CLI=${QUORVEL_CLI:?set QUORVEL_CLI to the quorvel-cli executable}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
passed=0 failed=0

check() {
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

if ! command -v strace >/dev/null; then
    echo "SKIPPED: strace is not installed (scripts/install-deps installs it)"
    exit 77
fi
if ! strace -f -qq -o /dev/null true 2>"$WORK/err"; then
    echo "SKIPPED: strace cannot trace here: $(head -n 1 "$WORK/err")"
    exit 77
fi

# synced_before_named LOG PATH: the file that took the name PATH was synced
# after its last write and before it did. It is written either without a
# name (O_TMPFILE) and then linked to PATH, or linked to a hidden name that
# is renamed to PATH; or written under a hidden name (O_EXCL) renamed to PATH.
synced_before_named() {
    awk -v target="$2" '
        function quoted(s, n) { # the n-th quoted string of s
            while (n-- > 1) sub(/^[^"]*"[^"]*"/, "", s)
            sub(/^[^"]*"/, "", s); sub(/".*$/, "", s)
            return s
        }
        # Calls cut in two by another thread: "PID call(fd <unfinished ...>"
        # and later "PID <... call resumed>) = RESULT".
        / <unfinished \.\.\.>$/ {
            pending[$1] = $0
            next
        }
        / <\.\.\. [a-z0-9]+ resumed>/ {
            line = pending[$1]
            sub(/ <unfinished \.\.\.>$/, "", line)
            rest = $0
            sub(/^.*resumed>/, "", rest)
            $0 = line rest
        }
        { call = $2; sub(/\(.*$/, "", call); fd = $2; sub(/^[^(]*\(/, "", fd); sub(/[,)].*$/, "", fd) }
        call == "openat" && (/O_EXCL/ || /O_TMPFILE/) && / = [0-9]+$/ {
            open[$NF] = 1; synced[$NF] = 0; path[$NF] = quoted($0, 1)
            next
        }
        # Once closed, the descriptor number may name another file.
        !open[fd] { fd = "" }
        fd != "" && (call == "write" || call == "pwrite64" || call == "writev") { synced[fd] = 0 }
        fd != "" && (call == "fsync" || call == "fdatasync") && / += 0$/ { synced[fd] = 1 }
        fd != "" && call == "close" { open[fd] = 0; state[path[fd]] = synced[fd] }
        call == "linkat" && / = 0$/ {
            from = quoted($0, 1); to = quoted($0, 2); n = from; sub(/^\/proc\/self\/fd\//, "", n)
            if (!open[n]) next
            if (to == target) { named = 1; ok = synced[n]; exit }
            state[to] = synced[n]
        }
        call ~ /^rename(at2?)?$/ && / = 0$/ && quoted($0, 2) == target {
            from = quoted($0, 1)
            named = 1; ok = (from in state) && state[from]; exit
        }
        END { exit !(named && ok) }
    ' "$1"
}

trace() { # LOG ARGS...: runs the batch tool under strace
    local log=$1; shift
    # LeakSanitizer cannot work under ptrace; the sanitized build's leak
    # check runs in the other tests.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o "$log" -e trace=openat,write,pwrite64,writev,fsync,fdatasync,close,rename,renameat,renameat2,linkat \
        "$CLI" "$@" >/dev/null 2>"$WORK/err"
}

# Every line meets: FAILS is empty and has nothing to put on the disk but its
# size; MEETS has bytes. A large MEETS is also synced while it is written.
printf 'a@b.com\n' >"$WORK/small"
yes 'Zhang.Wei@Example.COM' | head -n 1000000 >"$WORK/large"
for input in small large; do
    trace "$WORK/log" correct "$WORK/$input" "$WORK/m" "$WORK/f"; rc=$?
    check "$input: exit 0 ($rc)" test "$rc" = 0
    check "$input: MEETS synced before it took its name" synced_before_named "$WORK/log" "$WORK/m"
    check "$input: FAILS synced before it took its name" synced_before_named "$WORK/log" "$WORK/f"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
