#!/usr/bin/env bash
# End-to-end checks of quorvel-cli on a small fixture: exact output bytes,
# exit codes and messages, and that failures leave files alone.
set -u
CLI=${QUORVEL_CLI:?set QUORVEL_CLI to the quorvel-cli executable}
FIX=$1/fixture
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
passed=0 failed=0

check() { # name, condition...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
same() { cmp -s "$1" "$2"; }
equals() { [ "$1" = "$2" ]; }

# correct with the default lists
"$CLI" correct "$FIX/input.txt" "$WORK/m" "$WORK/f" >"$WORK/out" 2>"$WORK/err"; rc=$?
check "correct exit 0" equals "$rc" 0
check "correct meets bytes" same "$WORK/m" "$FIX/correct-meets.txt"
check "correct fails bytes" same "$WORK/f" "$FIX/correct-fails.txt"
check "correct summary" equals "$(cat "$WORK/out")" "总数：13 符合：10 不符：3"
check "correct quiet stderr" equals "$(cat "$WORK/err")" ""

# filter with the built-in domains
"$CLI" filter "$FIX/input.txt" "$WORK/m" "$WORK/f" >"$WORK/out"; rc=$?
check "filter exit 0" equals "$rc" 0
check "filter meets bytes" same "$WORK/m" "$FIX/filter-meets.txt"
check "filter fails bytes" same "$WORK/f" "$FIX/filter-fails.txt"
check "filter summary" equals "$(cat "$WORK/out")" "总数：13 符合：5 不符：8"

# filter with a domain file: case ignored; its empty line (the file ends in
# two line ends) is a domain too, which the empty line of the input matches
"$CLI" filter --domains "$FIX/domains.txt" "$FIX/input.txt" "$WORK/m" "$WORK/f" >"$WORK/out"
check "domains file meets" equals "$(cat "$WORK/m")" "$(printf 'ABC@Example.com\n@\nBob@QQ.Com\n@qq.com\nabcdefghijklmnopqrstuvwxy@qq.com')"
check "domains file summary" equals "$(cat "$WORK/out")" "总数：13 符合：5 不符：8"

# a domain file is read as a list is: with a UTF-8 mark, or in UTF-16 with
# CR LF as a spreadsheet saves it, it holds the same domains
{ printf '\xef\xbb\xbf'; cat "$FIX/domains.txt"; } >"$WORK/domains.bom"
{ printf '\xff\xfe'; sed 's/$/\r/' "$FIX/domains.txt" | iconv -f UTF-8 -t UTF-16LE; } >"$WORK/domains.utf16"
for marked in bom utf16; do
    "$CLI" filter --domains "$WORK/domains.$marked" "$FIX/input.txt" "$WORK/m.$marked" "$WORK/f.$marked" \
        >"$WORK/out"
    check "domains file ($marked) meets" equals "$(cat "$WORK/m.$marked")" \
        "$(printf 'ABC@Example.com\n@\nBob@QQ.Com\n@qq.com\nabcdefghijklmnopqrstuvwxy@qq.com')"
    check "domains file ($marked) summary" equals "$(cat "$WORK/out")" "总数：13 符合：5 不符：8"
    rm "$WORK/domains.$marked" "$WORK/m.$marked" "$WORK/f.$marked"
done

# changed suffix lists
printf 'a@b.cn\na@b.de\n' > "$WORK/in2"
"$CLI" correct --two ".de" --three= "$WORK/in2" "$WORK/m" "$WORK/f" >/dev/null
check "changed lists meets" equals "$(cat "$WORK/m")" "a@b.de"
check "changed lists fails" equals "$(cat "$WORK/f")" "a@b.cn"

# standard input and output; the summary moves to stderr
"$CLI" correct - - "$WORK/f" <"$FIX/input.txt" >"$WORK/out" 2>"$WORK/err"; rc=$?
check "stdin/stdout exit 0" equals "$rc" 0
check "stdout holds meets" same "$WORK/out" "$FIX/correct-meets.txt"
check "summary on stderr" equals "$(cat "$WORK/err")" "总数：13 符合：10 不符：3"
"$CLI" correct "$FIX/input.txt" - - >"$WORK/out" 2>/dev/null
check "both to stdout, line order" equals "$(wc -l <"$WORK/out")" 13
# standard input past its first 4 MiB, with a character across that edge
{ head -c 4194302 /dev/zero | tr '\0' '\n'; printf '张@@qq.com\n'; } >"$WORK/long-stdin"
"$CLI" correct - "$WORK/m" "$WORK/f" <"$WORK/long-stdin" >/dev/null 2>&1; rc=$?
check "stdin past its head" equals "$rc:$(cat "$WORK/m")" "0:张@qq.com"
rm -f "$WORK/long-stdin" "$WORK/m" "$WORK/f"

# a missing input: exit 1, message, no output created, existing kept
rm -f "$WORK/m" "$WORK/f"; echo precious >"$WORK/keep"
"$CLI" correct "$WORK/nope.txt" "$WORK/m" "$WORK/keep" 2>"$WORK/err"; rc=$?
check "missing input exit 1" equals "$rc" 1
check "missing input message" equals "$(cat "$WORK/err")" "Cannot open file $WORK/nope.txt."
check "no output created" test ! -e "$WORK/m"
check "existing output kept" equals "$(cat "$WORK/keep")" precious
"$CLI" filter "$WORK" "$WORK/m" "$WORK/f" 2>"$WORK/err"; rc=$?
check "folder input exit 1" equals "$rc" 1
check "folder input message" equals "$(cat "$WORK/err")" "Cannot open file $WORK."
"$CLI" filter --domains "$WORK/none" "$FIX/input.txt" "$WORK/m" "$WORK/f" 2>"$WORK/err"; rc=$?
check "missing domain file" equals "$rc:$(cat "$WORK/err")" "1:Cannot open file $WORK/none."

# an output whose folder does not exist: the other output is not created either
"$CLI" correct "$FIX/input.txt" "$WORK/m" "$WORK/no/f" 2>"$WORK/err"; rc=$?
check "bad output exit 1" equals "$rc" 1
check "bad output message" equals "$(cat "$WORK/err")" "Cannot open file $WORK/no/f."
check "nothing left behind" equals "$(ls -A "$WORK" | tr '\n' ' ')" "err in2 keep out "

# devices are written into, not replaced (Windows' null device is NUL)
if [ -n "${QUORVEL_WINDOWS:-}" ]; then
    "$CLI" correct "$FIX/input.txt" NUL NUL >/dev/null; rc=$?
    check "NUL" equals "$rc:$(ls -A "$WORK" | tr '\n' ' ')" "0:err in2 keep out "
else
    "$CLI" correct "$FIX/input.txt" /dev/null /dev/null >/dev/null; rc=$?
    check "dev null" equals "$rc:$(stat -c %F /dev/null)" "0:character special file"
fi

# Chinese names as input and output; messages give them as they were given
mkdir "$WORK/名单"; cp "$FIX/input.txt" "$WORK/名单/地址.txt"
"$CLI" correct "$WORK/名单/地址.txt" "$WORK/名单/符合.txt" "$WORK/名单/不符.txt" >"$WORK/out"; rc=$?
check "Chinese names: exit 0" equals "$rc" 0
check "Chinese names: meets" same "$WORK/名单/符合.txt" "$FIX/correct-meets.txt"
check "Chinese names: fails" same "$WORK/名单/不符.txt" "$FIX/correct-fails.txt"
check "Chinese names: nothing else" equals "$(ls "$WORK/名单" | tr '\n' ' ')" "不符.txt 地址.txt 符合.txt "
"$CLI" filter "$WORK/名单/没有.txt" - - 2>"$WORK/err"; rc=$?
check "Chinese names: message" equals "$rc:$(cat "$WORK/err")" "1:Cannot open file $WORK/名单/没有.txt."
rm -r "$WORK/名单"

# usage: one line naming the problem, then where help is, exit 2
usage_error() { # name, expected problem, arguments...
    local name=$1 why=$2; shift 2
    "$CLI" "$@" >"$WORK/out" 2>"$WORK/err"; local rc=$?
    check "$name" equals "$rc:$(cat "$WORK/out"):$(cat "$WORK/err")" \
        "2::quorvel-cli: $why
Try 'quorvel-cli --help'."
}
usage_error "no arguments" "no command given"
usage_error "unknown command" "unknown command 'sort'" sort a b c
usage_error "too few files" "expected INPUT, MEETS and FAILS" correct a b
usage_error "option of the other command" "option '--two' does not go with 'filter'" filter --two x a b c
usage_error "bad thread count" "--threads takes a whole number from 1 to 256" correct --threads 0 a b c
usage_error "unknown option" "unknown option '--bogus'" correct --bogus a b c
usage_error "option without its value" "option '--report' needs a value" correct a b c --report
usage_error "unknown encoding" "--encoding takes auto, gbk, utf-8, utf-16le, utf-16be or mixed" \
    correct --encoding latin1 a b c
usage_error "same file twice" "MEETS and FAILS must be different files" \
    correct "$FIX/input.txt" "$WORK/same" "$WORK/same"
if [ -n "${QUORVEL_WINDOWS:-}" ]; then # names that differ in case only name one file there
    "$CLI" correct "$FIX/input.txt" "$WORK/Same" "$WORK/same" 2>/dev/null; check "same file, other case" equals "$?" 2
fi
"$CLI" --help >"$WORK/out"; rc=$?
check "help exit 0" equals "$rc" 0
check "help on stdout" grep -q "quorvel-cli filter" "$WORK/out"
check "help, the domains sentence" grep -q "for correct, the domains that suggestions come from" "$WORK/out"

# the report: one CSV row per line, read back by a real CSV reader
csv_rows() { # report input: checks that Python's csv module reads a row per input line
    python3 - "$1" "$2" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="latin-1") as f:
    rows = list(csv.reader(f))
with open(sys.argv[2], "rb") as f:
    data = f.read().split(b"\0")[0]
lines = data.decode("latin-1").replace("\r\n", "\n").replace("\r", "\n").split("\n")
if lines and lines[-1] == "":
    lines.pop()
assert rows[0] == ["line", "original", "result", "verdict", "repairs", "reasons", "suggestion"], rows[0]
assert len(rows) == len(lines) + 1, (len(rows), len(lines))
for i, (row, line) in enumerate(zip(rows[1:], lines), 1):
    assert len(row) == 7 and row[0] == str(i) and row[1] == line and row[3] in ("meets", "fails"), row
PY
}
for cmd in correct filter; do
    "$CLI" $cmd --report "$WORK/r.csv" "$FIX/input.txt" "$WORK/m" "$WORK/f" >"$WORK/out"; rc=$?
    check "$cmd report exit 0" equals "$rc" 0
    check "$cmd report bytes" same "$WORK/r.csv" "$FIX/$cmd-report.csv"
    check "$cmd report outputs unchanged" same "$WORK/m" "$FIX/$cmd-meets.txt"
    check "$cmd report read back" csv_rows "$WORK/r.csv" "$FIX/input.txt"
done
"$CLI" correct --stats "$FIX/input.txt" "$WORK/m" "$WORK/f" >"$WORK/out"
check "stats lines" equals "$(cat "$WORK/out")" "$(printf '总数：13 符合：10 不符：3\ntrim\t2\nlower\t4\nat\t2\nno-at\t2\nending-cut\t1\nending-not-listed\t2\nlocal-too-long\t1\nsuggestion\t1')"
"$CLI" filter --report - "$FIX/input.txt" "$WORK/m" "$WORK/f" >"$WORK/out" 2>"$WORK/err"
check "report to stdout" same "$WORK/out" "$FIX/filter-report.csv"
check "summary moves to stderr" equals "$(cat "$WORK/err")" "总数：13 符合：5 不符：8"
"$CLI" filter --report - "$FIX/input.txt" - "$WORK/f" 2>/dev/null; check "report and meets both to stdout" equals "$?" 2
"$CLI" filter --report - "$FIX/input.txt" "$WORK/m" - 2>/dev/null; check "report and fails both to stdout" equals "$?" 2
printf 'qq.con\nbob@gmial.com\n' >"$WORK/typos"
"$CLI" correct --domains "$FIX/domains.txt" --report "$WORK/r.csv" "$WORK/typos" "$WORK/m" "$WORK/f" >/dev/null
check "suggestions from --domains" equals "$(cut -d, -f7 "$WORK/r.csv" | tr -d '\r' | tr '\n' ' ')" "suggestion @QQ.com  "
# any bytes give a valid report: binary, quotes and commas, a line of 100,000 bytes
{ head -c 20000 /dev/urandom | tr -d '\0'; printf '\n"a,b"@"c",d.com\n'; head -c 100000 /dev/zero | tr '\0' 'x'; printf '\n'; } >"$WORK/odd"
for cmd in correct filter; do
    "$CLI" $cmd --report "$WORK/r.csv" "$WORK/odd" "$WORK/m" "$WORK/f" >/dev/null; rc=$?
    check "$cmd odd bytes report" equals "$rc" 0
    check "$cmd odd bytes read back" csv_rows "$WORK/r.csv" "$WORK/odd"
done
# a report that cannot be written: exit 1, and no output put in place
rm -f "$WORK/m" "$WORK/f"
"$CLI" correct --report "$WORK/no/r.csv" "$FIX/input.txt" "$WORK/m" "$WORK/f" 2>"$WORK/err"; rc=$?
check "report in a missing folder" equals "$rc:$(cat "$WORK/err")" "1:Cannot open file $WORK/no/r.csv."
check "no output in place" test ! -e "$WORK/m" -a ! -e "$WORK/f"
if [ -e /dev/full ]; then
    "$CLI" correct --report /dev/full "$FIX/input.txt" "$WORK/m" "$WORK/f" 2>"$WORK/err"; rc=$?
    check "report on a full disk" equals "$rc:$(cat "$WORK/err")" "1:Cannot write file /dev/full: No space left on device."
    check "no output in place after a full disk" test ! -e "$WORK/m" -a ! -e "$WORK/f"
fi

# --unique: the first of equal entries stays; filter ignores the domain's case
printf 'a@qq.com\nA@QQ.com\nb@x\nb@x\na@QQ.COM\n' >"$WORK/dups"
"$CLI" correct --unique "$WORK/dups" "$WORK/m" "$WORK/f" >"$WORK/out"
check "correct unique" equals "$(cat "$WORK/out"):$(cat "$WORK/m" "$WORK/f" | tr '\n' ' ')" "总数：5 符合：1 不符：1 重复：3:a@qq.com b@x "
"$CLI" filter --unique "$WORK/dups" "$WORK/m" "$WORK/f" >"$WORK/out"
check "filter unique" equals "$(cat "$WORK/out"):$(cat "$WORK/m" "$WORK/f" | tr '\n' ' ')" "总数：5 符合：2 不符：1 重复：2:a@qq.com A@QQ.com b@x "

# several threads give exactly the bytes of one
for i in $(seq 1 100); do cat "$FIX/input.txt"; printf '\n'; done >"$WORK/hundred"
for i in $(seq 1 300); do cat "$WORK/hundred"; done >"$WORK/big"
"$CLI" correct --threads 1 "$WORK/big" "$WORK/m1" "$WORK/f1" >/dev/null
"$CLI" correct --threads 4 "$WORK/big" "$WORK/m4" "$WORK/f4" >/dev/null
check "threads: correct meets" same "$WORK/m1" "$WORK/m4"
check "threads: correct fails" same "$WORK/f1" "$WORK/f4"
"$CLI" filter --threads 1 "$WORK/big" "$WORK/m1" "$WORK/f1" >/dev/null
"$CLI" filter --threads 3 "$WORK/big" "$WORK/m4" "$WORK/f4" >/dev/null
check "threads: filter meets" same "$WORK/m1" "$WORK/m4"
check "threads: filter fails" same "$WORK/f1" "$WORK/f4"
check "threads: all lines" equals "$(cat "$WORK/m4" "$WORK/f4" | wc -l)" 390000
"$CLI" correct --threads 2 --report "$WORK/r.csv" "$WORK/big" "$WORK/m4" "$WORK/f4" >/dev/null
check "report rows numbered across blocks" equals "$(tail -n 1 "$WORK/r.csv" | cut -d, -f1)" 390000

# the first zero byte ends the text, also when more than a block follows it
{ printf 'a@b.com\n\0'; yes 'c@d.com' | head -c 2M; } >"$WORK/zero-then-more"
for cmd in correct filter; do
    "$CLI" $cmd "$WORK/zero-then-more" "$WORK/m" "$WORK/f" >"$WORK/out" 2>"$WORK/err"; rc=$?
    check "zero byte then 2 MB ($cmd): one line" equals "$(sed 's/ .*//' "$WORK/out")" "总数：1"
    # the user is told where, and it is no failure
    check "zero byte then 2 MB ($cmd): told" equals "$rc:$(cat "$WORK/err")" \
        "0:Line 2 holds a zero byte at byte offset 8; the rest of the input was not read."
done

# One list in three encodings gives the same addresses, each in its own:
# UTF-8's 张 ends in a byte that CP936 would take for a lead byte, and the
# full-width ＱＱ folds in either encoding.
printf '张@@QQ.com\n 李四@163.COM.cn123 \n王五.@example.com\n赵六@新浪.com\nx@ｑｑ.com\nzhang@@qq.con\n' \
    >"$WORK/list.utf8"
printf 'ＱＱ.COM\n新浪.COM\n' >"$WORK/domains.utf8"
iconv -f UTF-8 -t GBK "$WORK/list.utf8" >"$WORK/list.gbk"
iconv -f UTF-8 -t GBK "$WORK/domains.utf8" >"$WORK/domains.gbk"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$WORK/list.utf8"; } >"$WORK/list.utf16"
{ printf '\xfe\xff'; iconv -f UTF-8 -t UTF-16BE "$WORK/list.utf8" | sed 's/\x00\n/\x00\r\x00\n/g'; } \
    >"$WORK/list.utf16be-crlf"
printf '张@qq.com\n李四@163.com.cn\n王五@example.com\n赵六@新浪.com\nx@ｑｑ.com\n' >"$WORK/want-m.utf8"
printf 'zhang@qq.con\n' >"$WORK/want-f.utf8"
for cmd in correct filter; do
    for list in utf8 gbk utf16 utf16be-crlf; do
        domains=$WORK/domains.utf8
        [ "$list" = gbk ] && domains=$WORK/domains.gbk
        "$CLI" $cmd --domains "$domains" "$WORK/list.$list" "$WORK/m.$cmd.$list" "$WORK/f.$cmd.$list" \
            >/dev/null
    done
    check "$cmd: GBK gives the UTF-8 list's addresses" equals \
        "$(iconv -f GBK -t UTF-8 "$WORK/m.$cmd.gbk" "$WORK/f.$cmd.gbk")" \
        "$(cat "$WORK/m.$cmd.utf8" "$WORK/f.$cmd.utf8")"
    for list in utf16 utf16be-crlf; do
        check "$cmd: $list gives them with a mark" equals \
            "$(cat "$WORK/m.$cmd.$list"):$(cat "$WORK/f.$cmd.$list")" \
            "$(printf '\xef\xbb\xbf'; cat "$WORK/m.$cmd.utf8"):$(printf '\xef\xbb\xbf'; cat "$WORK/f.$cmd.utf8")"
    done
done
check "UTF-8 correct meets" same "$WORK/m.correct.utf8" "$WORK/want-m.utf8"
check "UTF-8 correct fails" same "$WORK/f.correct.utf8" "$WORK/want-f.utf8"
check "UTF-8 filter folds full-width letters" equals "$(cat "$WORK/m.filter.utf8")" \
    "$(printf '赵六@新浪.com\nx@ｑｑ.com')"

# The same list joined from two sources, its second line in GBK: read as of
# mixed encodings, found or chosen, it gives the UTF-8 list's addresses, and
# its report holds the line as converted.
{ sed -n 1p "$WORK/list.utf8"; sed -n 2p "$WORK/list.utf8" | iconv -f UTF-8 -t GBK; sed -n '3,$p' "$WORK/list.utf8"; } \
    >"$WORK/list.mixed"
for cmd in correct filter; do
    for how in auto mixed; do
        "$CLI" $cmd --encoding $how --domains "$WORK/domains.utf8" --report "$WORK/r.mixed" \
            "$WORK/list.mixed" "$WORK/m" "$WORK/f" >/dev/null
        check "$cmd, $how: a line in GBK among UTF-8 ones" equals "$(cat "$WORK/m"):$(cat "$WORK/f")" \
            "$(cat "$WORK/m.$cmd.utf8"):$(cat "$WORK/f.$cmd.utf8")"
        check "$cmd, $how: the report's original as converted" equals \
            "$(sed -n 3p "$WORK/r.mixed" | cut -d, -f2)" " 李四@163.COM.cn123 "
    done
done

# Reports that Excel reads: a UTF-8 or UTF-16 list's report starts with a
# UTF-8 mark, a GBK list's has none; the outputs keep their rule (a mark
# only after a marked input).
for list in utf8 utf16 mixed gbk; do
    "$CLI" correct --report "$WORK/r.$list" "$WORK/list.$list" "$WORK/m" "$WORK/f" >/dev/null
    mark=$(head -c 3 "$WORK/r.$list" | od -An -tx1 | tr -d ' ')
    want=efbbbf; [ $list = gbk ] && want=6c696e # "lin" of the header
    check "report of a $list list: mark" equals "$mark" "$want"
    outputs=unmarked; [ "$(head -c 3 "$WORK/m" | od -An -tx1 | tr -d ' ')" = efbbbf ] && outputs=marked
    want=unmarked; [ $list = utf16 ] && want=marked
    check "report of a $list list: outputs" equals "$outputs" "$want"
done

# The four options: a report row per entry, whose line and original repeat
# for the entries of one line; the summary counts lines, then entries, and
# --stats and --unique go by entries. The same in GBK.
ALL="--fold-width --extract --join-dots --strict"
printf '张三 <zhangsan＠qq.com\na@qq.com;b@163.com;a@qq.com\nchen1161@qq..com\n@tom.com\n' >"$WORK/typed.utf8"
iconv -f UTF-8 -t GBK "$WORK/typed.utf8" >"$WORK/typed.gbk"
for list in utf8 gbk; do
    # shellcheck disable=SC2086 # the options are words
    "$CLI" correct $ALL --stats --report "$WORK/r.csv" "$WORK/typed.$list" "$WORK/m" "$WORK/f" >"$WORK/out"
    # a UTF-8 list's report starts with a mark
    report=$(tr -d '\r' <"$WORK/r.csv" | sed '1s/^\xef\xbb\xbf//')
    [ "$list" = gbk ] && report=$(printf '%s' "$report" | iconv -f GBK -t UTF-8)
    check "options report ($list)" equals "$report" "line,original,result,verdict,repairs,reasons,suggestion
1,张三 <zhangsan＠qq.com,zhangsan@qq.com,meets,width extract,,
2,a@qq.com;b@163.com;a@qq.com,a@qq.com,meets,extract,,
2,a@qq.com;b@163.com;a@qq.com,b@163.com,meets,extract,,
2,a@qq.com;b@163.com;a@qq.com,a@qq.com,meets,extract,,
3,chen1161@qq..com,chen1161@qq.com,meets,dots,,
4,@tom.com,@tom.com,fails,,local-empty,"
    check "options summary and stats ($list)" equals "$(cat "$WORK/out")" \
        "$(printf '总数：4 符合：5 不符：1\nwidth\t1\nextract\t4\ndots\t1\nlocal-empty\t1')"
done
# shellcheck disable=SC2086
"$CLI" filter $ALL --unique "$WORK/typed.utf8" "$WORK/m" "$WORK/f" >"$WORK/out"
check "options unique by entries" equals "$(cat "$WORK/out"):$(cat "$WORK/m" "$WORK/f" | tr '\n' ' ')" \
    "总数：4 符合：4 不符：1 重复：1:zhangsan@qq.com a@qq.com b@163.com chen1161@qq.com @tom.com "

# With the options, any bytes give a valid report too: a line of 100,000
# tokens, a token of 3 MB, lone lead bytes at lines' ends.
csv_entry_rows() { # report input: a row per entry, each line's rows in order, every line's
    python3 - "$1" "$2" <<'PY'
import csv, sys
csv.field_size_limit(sys.maxsize)
with open(sys.argv[1], newline="", encoding="latin-1") as f:
    rows = list(csv.reader(f))
with open(sys.argv[2], "rb") as f:
    data = f.read().split(b"\0")[0]
lines = data.decode("latin-1").replace("\r\n", "\n").replace("\r", "\n").split("\n")
if lines and lines[-1] == "":
    lines.pop()
assert rows[0][0] == "line", rows[0]
seen = 0
for row in rows[1:]:
    n = int(row[0])
    # a line's later rows leave out an original of more than 4096 bytes
    original = lines[n - 1] if n == seen + 1 or len(lines[n - 1]) <= 4096 else ""
    assert len(row) == 7 and n in (seen, seen + 1) and row[1] == original, row[:2]
    assert row[3] in ("meets", "fails"), row
    seen = n
assert seen == len(lines), (seen, len(lines))
PY
}
{ for i in $(seq 1 100000); do printf 'u%d@qq.com;' "$i"; done; printf '\n'; cat "$WORK/odd"
  head -c 3000000 /dev/zero | tr '\0' 'y'; printf '@qq.com x\n'
  printf 'a@b.cn \xa3\na@b.cn\xa3\n\xa3\xa3\n'; } >"$WORK/odd-options"
for cmd in correct filter; do
    # shellcheck disable=SC2086
    "$CLI" $cmd $ALL --encoding gbk --report "$WORK/r.csv" "$WORK/odd-options" "$WORK/m" "$WORK/f" \
        >"$WORK/out"; rc=$?
    check "$cmd options odd bytes report" equals "$rc" 0
    check "$cmd options odd bytes read back" csv_entry_rows "$WORK/r.csv" "$WORK/odd-options"
    check "$cmd options: the tokens' entries" test "$(grep -c '^1,' "$WORK/r.csv")" -eq 100000
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
