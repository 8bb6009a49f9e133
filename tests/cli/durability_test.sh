#!/usr/bin/env bash
# quorvel-cli puts each output file on the disk before it renames the file
# into place: no output shows that, so its system calls are traced. For each
# temporary file, a sync of its descriptor must have finished after the last
# write to it and before its rename. Exits 77 (skipped) where strace cannot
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

# synced_before_rename LOG TEMP_PATH_PATTERN: the temporary file whose path
# matches was opened, written, synced after its last write and renamed.
synced_before_rename() {
    awk -v pat="$2" '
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
        # The temporary file is opened with O_EXCL.
        /openat\(/ && /O_EXCL/ && $0 ~ pat && / = [0-9]+$/ {
            fd = $NF; temp = $0; sub(/^[^"]*"/, "", temp); sub(/".*$/, "", temp)
            open = 1
        }
        # Once closed, the descriptor number may name another file.
        open && $0 ~ ("(^|[ ])(write|pwrite64|writev)\\(" fd ",") { synced = 0 }
        open && $0 ~ ("(^|[ ])(fsync|fdatasync)\\(" fd "\\) += 0$") { synced = 1 }
        open && $0 ~ ("(^|[ ])close\\(" fd "\\)") { open = 0 }
        temp != "" && /rename(at2?)?\(/ && index($0, "\"" temp "\"") {
            renamed = 1; ok = synced; exit
        }
        END { exit !(renamed && ok) }
    ' "$1"
}

trace() { # LOG ARGS...: runs the batch tool under strace
    local log=$1; shift
    # LeakSanitizer cannot work under ptrace; the sanitized build's leak
    # check runs in the other tests.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o "$log" -e trace=openat,write,pwrite64,writev,fsync,fdatasync,close,rename,renameat,renameat2 \
        "$CLI" "$@" >/dev/null 2>"$WORK/err"
}

# Every line meets: FAILS is empty and has nothing to put on the disk but its
# size; MEETS has bytes. A large MEETS is also synced while it is written.
printf 'a@b.com\n' >"$WORK/small"
yes 'Zhang.Wei@Example.COM' | head -n 1000000 >"$WORK/large"
for input in small large; do
    trace "$WORK/log" correct "$WORK/$input" "$WORK/m" "$WORK/f"; rc=$?
    check "$input: exit 0 ($rc)" test "$rc" = 0
    check "$input: MEETS synced before its rename" synced_before_rename "$WORK/log" '/\.m\.[0-9a-f]+\.tmp"'
    check "$input: FAILS synced before its rename" synced_before_rename "$WORK/log" '/\.f\.[0-9a-f]+\.tmp"'
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
