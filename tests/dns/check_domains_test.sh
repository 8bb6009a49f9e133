#!/usr/bin/env bash
# End-to-end checks of quorvel-cli check-domains against real servers on
# loopback: unbound from Debian's package with a local zone that has a
# domain for every status, a server that never answers, and one that answers
# garbage. No query leaves 127.0.0.1: every run names its server. Skipped
# (exit 77) where unbound or dig is missing. Under Wine the Windows build
# asks the same servers: loopback is the host's.
set -u
CLI=${QUORVEL_CLI:?set QUORVEL_CLI to the quorvel-cli executable}
HERE=$1
FIX=$HERE/fixture
if ! command -v unbound >/dev/null || ! command -v dig >/dev/null; then
    echo "unbound and dig are needed: skipped"
    exit 77
fi
WORK=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
passed=0 failed=0
check() { # name, condition...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
same() { cmp -s "$1" "$2" || { diff "$1" "$2" | head -20; false; }; }
equals() { [ "$1" = "$2" ] || { echo "  got: $1"; echo "  expected: $2"; false; }; }
free_port() {
    python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# fake_server MODE: starts it, sets fake_port
fake_server() {
    python3 "$HERE/fake_server.py" "$1" >"$WORK/fake.port" &
    pids+=($!)
    # Python may take seconds to start on a loaded machine: wait for the
    # whole line with the port, not for a fixed time.
    for _ in $(seq 600); do grep -q '^[0-9]*$' "$WORK/fake.port" 2>/dev/null &&
        [ "$(tail -c 1 "$WORK/fake.port" | od -An -c | tr -d ' ')" = '\n' ] && break; sleep 0.1; done
    fake_port=$(cat "$WORK/fake.port")
    [ -n "$fake_port" ] || { echo "the fake $1 server did not start"; exit 1; }
}

# unbound, answering from the fixture's zone only
port=$(free_port)
{
    printf 'server:\n  interface: 127.0.0.1\n  port: %s\n  do-daemonize: no\n' "$port"
    printf '  use-syslog: no\n  username: ""\n  chroot: ""\n  directory: "%s"\n' "$WORK"
    printf '  pidfile: ""\n  num-threads: 1\n  access-control: 127.0.0.0/8 allow\n'
    cat "$FIX/zone.conf"
} >"$WORK/unbound.conf"
unbound -d -c "$WORK/unbound.conf" >"$WORK/unbound.log" 2>&1 &
unbound_pid=$!
pids+=($unbound_pid)
for _ in $(seq 100); do
    dig -p "$port" @127.0.0.1 mx.test MX +short +time=1 +tries=1 2>/dev/null | grep -q mail && break
    sleep 0.1
done
server=(--dns-server "127.0.0.1:$port" --timeout 500 --tries 2)

# every status, with the report, the outputs, the summary and the cache
start=$(date +%s)
"$CLI" check-domains "${server[@]}" --cache "$WORK/cache" --report "$WORK/report.csv" \
    "$FIX/input.txt" "$WORK/alive" "$WORK/dead" >"$WORK/out" 2>"$WORK/err"; rc=$?
check "statuses: exit 0" equals "$rc" 0
check "statuses: report" same "$WORK/report.csv" "$FIX/report.csv"
check "statuses: summary" equals "$(cat "$WORK/out")" "总数：16 可达：9 不可达：7 未知：1"
check "statuses: quiet stderr" equals "$(cat "$WORK/err")" ""
check "statuses: alive, in order" equals "$(tr '\n' ' ' <"$WORK/alive")" \
    "a@mx.test B@MX.Test c@a.test d@aaaa.test h@x.refused.test i@big.test j@例子.test n@host.nosoa a@mx.test "
check "statuses: dead, in order" equals "$(tr '\n' ' ' <"$WORK/dead")" \
    "e@nullmx.test f@nomail.test g@missing.test no-at-sign k@ l@bad_name.test m@gone.nosoa "
check "cache: header" equals "$(head -n1 "$WORK/cache")" "quorvel-dns-cache 1"
# Kept for the SOA minimum (600), the least TTL, or 300 s for MX; never
# unknown, nor a negative answer without an SOA.
end=$(date +%s)
# An answer's time is between the run's start and end (seconds under Wine).
tail -n +2 "$WORK/cache" | awk -F'\t' -v s="$start" -v e="$end" '{ d = "?"; if ($3 - e <= 600 && 600 <= $3 - s + 1) d = 600; else if ($3 - e <= 300 && 300 <= $3 - s + 1) d = 300; print $1, $2, d }' >"$WORK/kept"
check "cache: entries and their times" same "$WORK/kept" "$FIX/cache.txt"

# the cache answers a second run with the server gone; what it did not keep
# is unknown then
kill "$unbound_pid"; wait "$unbound_pid" 2>/dev/null
"$CLI" check-domains "${server[@]}" --cache "$WORK/cache" --report "$WORK/report2.csv" \
    "$FIX/input.txt" "$WORK/alive" "$WORK/dead" >"$WORK/out" 2>"$WORK/err"; rc=$?
check "cache only: exit 0" equals "$rc" 0
sed -e 's/^\(1[45],.*\),[a-z-]*\r$/\1,unknown\r/' "$FIX/report.csv" >"$WORK/expected2.csv"
check "cache only: report" same "$WORK/report2.csv" "$WORK/expected2.csv"
check "cache only: summary" equals "$(cat "$WORK/out")" "总数：16 可达：10 不可达：6 未知：3"

# a corrupt cache, and one from another version: a warning, then ignored and
# replaced
for bad in 'garbage\x00\xff\n' 'quorvel-dns-cache 2\nmx.test\tmx\t99999999999\n' \
    'quorvel-dns-cache 1\nmx.test\tmx\n' 'quorvel-dns-cache 1\nmx.test\tunknown\t99999999999\n' \
    'quorvel-dns-cache 1\nmx.test\tmx\t99999999999'; do
    printf "$bad" >"$WORK/bad-cache"
    "$CLI" check-domains "${server[@]}" --cache "$WORK/bad-cache" "$FIX/input.txt" "$WORK/alive" \
        "$WORK/dead" >"$WORK/out" 2>"$WORK/err"; rc=$?
    check "bad cache $bad: exit 0" equals "$rc" 0
    check "bad cache $bad: warning" grep -q "^quorvel-cli: warning: the domain cache $WORK/bad-cache is ignored: " "$WORK/err"
    check "bad cache $bad: nothing taken" equals "$(cat "$WORK/out")" "总数：16 可达：13 不可达：3 未知：13"
    check "bad cache $bad: replaced" equals "$(cat "$WORK/bad-cache")" "quorvel-dns-cache 1"
done
printf 'quorvel-dns-cache 2\n' >"$WORK/bad-cache"
"$CLI" check-domains "${server[@]}" --cache "$WORK/bad-cache" "$FIX/input.txt" "$WORK/alive" \
    "$WORK/dead" >/dev/null 2>"$WORK/err"
check "cache of another version: said so" grep -q "from another version" "$WORK/err"

# a server that never answers: every line that needs a query is unknown and
# alive, and the lookups run together: about one name's tries (0.2 + 0.4 +
# 0.8 s), not 60 times that
fake_server silent
for i in $(seq 60); do echo "user$i@domain$i.example"; done >"$WORK/many"
begin=$(date +%s%N)
"$CLI" check-domains --dns-server "127.0.0.1:$fake_port" --timeout 200 --tries 3 \
    "$WORK/many" "$WORK/alive" "$WORK/dead" >"$WORK/out"; rc=$?
elapsed_ms=$((($(date +%s%N) - begin) / 1000000))
check "silent server: exit 0" equals "$rc" 0
check "silent server: all unknown and alive" equals "$(cat "$WORK/out")" "总数：60 可达：60 不可达：0 未知：60"
check "silent server: every line kept" same "$WORK/alive" "$WORK/many"
# (Wine takes seconds to start a program on a busy machine.)
limit_ms=6000
[ -z "${QUORVEL_WINDOWS:-}" ] || limit_ms=20000
check "silent server: lookups together (${elapsed_ms} ms)" test "$elapsed_ms" -lt "$limit_ms"

# a server that answers garbage and answers under the wrong ID: unknown
fake_server garbage
"$CLI" check-domains --dns-server "127.0.0.1:$fake_port" --timeout 200 --tries 2 \
    "$WORK/many" "$WORK/alive" "$WORK/dead" >"$WORK/out"; rc=$?
check "garbage server: exit 0, all unknown" equals "$rc $(cat "$WORK/out")" "0 总数：60 可达：60 不可达：0 未知：60"

# a query that comes back as it went (a mirror, or a socket connected to its
# own port once the server has gone): no answer, so unknown, not no-mail
fake_server mirror
"$CLI" check-domains --dns-server "127.0.0.1:$fake_port" --timeout 200 --tries 2 \
    "$WORK/many" "$WORK/alive" "$WORK/dead" >"$WORK/out"; rc=$?
check "mirror server: exit 0, all unknown" equals "$rc $(cat "$WORK/out")" "0 总数：60 可达：60 不可达：0 未知：60"

# names that are no address, nor host names: invalid, with no query asked
# (the server never answers, so one query would take its time)
{
    echo "no at sign"
    echo "user@"
    echo "user@localhost"
    echo "user@a..b"
    echo "user@-a.b"
    echo "user@a.123"
    echo "user@$(printf 'a%.0s' $(seq 64)).com"
    echo "user@$(printf 'abcdefghi.%.0s' $(seq 25))abcde"  # 255 bytes
    printf 'user@\x01\x7f.com\n'
    printf 'user@\xff\xfe.com\n'
    echo "user@例子。中国"
    echo "user@a b.com"
} >"$WORK/names"
"$CLI" check-domains --dns-server "127.0.0.1:$fake_port" --timeout 2000 --tries 3 \
    --report "$WORK/names.csv" "$WORK/names" "$WORK/alive" "$WORK/dead" >"$WORK/out"; rc=$?
check "no addresses: exit 0" equals "$rc" 0
check "no addresses: all invalid" equals "$(cat "$WORK/out")" "总数：12 可达：0 不可达：12 未知：0"
check "no addresses: dead as read" same "$WORK/dead" "$WORK/names"
check "no addresses: report statuses" equals "$(tail -n +2 "$WORK/names.csv" | grep -c $',invalid\r$')" 12

# wrong usage
for args in "--dns-server 999.1.1.1" "--dns-server 127.0.0.1:0" "--dns-server [::1" \
    "--timeout 0" "--tries 11" "--concurrency 0" "--cache -" "--bogus 1"; do
    # shellcheck disable=SC2086
    "$CLI" check-domains $args "$FIX/input.txt" "$WORK/alive" "$WORK/dead" >/dev/null 2>"$WORK/err"; rc=$?
    check "usage $args: exit 2" equals "$rc" 2
done
"$CLI" check-domains --dns-server 127.0.0.1:1 "$WORK/missing" "$WORK/alive" "$WORK/dead" 2>"$WORK/err"; rc=$?
check "missing input: exit 1" equals "$rc" 1

echo "passed: $passed, failed: $failed"
[ "$failed" -eq 0 ]
