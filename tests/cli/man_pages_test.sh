#!/usr/bin/env bash
# The man pages name every option that the programs' --help lists, and no
# option that it does not, so that they cannot drift apart again.
# Arguments: the packaging folder, then PAGE=PROGRAM pairs (quorvel-cli=PATH);
# a page written ?PAGE is skipped while its program's --help fails: the
# window answers --help only once it has one.
set -u
PAGES=$1; shift
passed=0 failed=0 skipped=0
check() { # name, condition...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
equals() { [ "$1" = "$2" ]; }
long_options() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

for pair in "$@"; do
    page=${pair%%=*} program=${pair#*=} optional=
    [ "${page#\?}" != "$page" ] && page=${page#\?} optional=1
    # Without a display the window says so and exits rather than open.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" --help 2>/dev/null)
    rc=$?
    if [ "$rc" != 0 ] && [ -n "$optional" ]; then
        echo "SKIPPED: $page: its --help fails (exit $rc)"
        skipped=$((skipped + 1))
        continue
    fi
    check "$page: --help exits 0" equals "$rc" 0
    # groff spells a hyphen of an option \-
    documented=$(sed 's/\\-/-/g' "$PAGES/$page.1.in" | long_options)
    listed=$(long_options <<<"$help")
    for option in $listed; do
        check "$page: $option of --help is in the man page" grep -qx -- "$option" <<<"$documented"
    done
    for option in $documented; do
        check "$page: $option of the man page is in --help" grep -qx -- "$option" <<<"$listed"
    done
done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
