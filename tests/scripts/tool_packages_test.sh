#!/usr/bin/env bash
# The programs the tests' scripts call beyond Debian's Essential packages
# (tests/common/required_tools.sh): each one's package is in scripts/setup.sh's
# list, so a fresh Debian 12 gets it; and where one is missing all the same,
# a script that needs it says so in one line naming it and its package, and
# runs nothing. A program is hidden by a PATH of links to every other one.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/common/required_tools.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# ---- Every package of the table is one setup.sh installs.
mapfile -t listed < <("$root/scripts/setup.sh" --list)
((${#listed[@]} > 10)) || fail "setup.sh --list printed ${#listed[@]} packages"
for entry in "${qv_tool_packages[@]}"; do
    printf '%s\n' "${listed[@]}" | grep -qxF "${entry#* }" ||
        fail "${entry% *} comes with the package ${entry#* }, which scripts/setup.sh does not install"
done

# ---- A PATH without the given programs: one folder of links to every
# program on the PATH (the first of a name, as the PATH finds it), copied for
# each case less the hidden ones.
all=$work/path_all
mkdir -p "$all"
IFS=: read -ra path_dirs <<<"$PATH"
seen=" "
for d in "${path_dirs[@]}"; do
    [ -d "$d" ] || continue
    d=$(realpath "$d")
    [ "${seen#* $d }" = "$seen" ] || continue  # /bin is often /usr/bin
    seen+="$d "
    ln -s "$d"/* "$all"/ 2>/dev/null
done
path_without() {  # program...
    local dir
    dir=$(mktemp -d "$work/path.XXXXXX")
    cp -a "$all/." "$dir/"
    local f
    for f in "$@"; do rm -f "$dir/$f"; done
    echo "$dir"
}

# ---- require_tools itself: one line per missing program, with its package
# where the table knows it; nothing and 0 when all are there.
# programs | hidden | exit wanted | output wanted (lines joined by ';')
while IFS='|' read -r programs hidden want_exit want; do
    [ -n "$programs" ] || continue
    # shellcheck disable=SC2086
    PATH=$(path_without $hidden) require_tools "a test" $programs >"$work/out"
    code=$?
    output=$(paste -sd ';' "$work/out")
    [ "$output" = "$want" ] && [ "$code" = "$want_exit" ] ||
        fail "require_tools $programs, $hidden hidden: exit $code and '$output', wanted $want_exit and '$want'"
done <<'CASES'
python3 xdotool|nothing|0|
python3 xdotool|python3|1|a test: python3 is not installed (package python3)
pgrep python3 xdotool|pgrep xdotool|1|a test: pgrep is not installed (package procps);a test: xdotool is not installed (package xdotool)
/usr/bin/nonexistent-time|nothing|1|a test: /usr/bin/nonexistent-time is not installed
no-such-program|nothing|1|a test: no-such-program is not installed
CASES
[ -x /usr/bin/time ] && output=$(require_tools "a test" /usr/bin/time) && [ -z "$output" ] ||
    fail "require_tools /usr/bin/time on this machine: '$output'"

# ---- The scripts that need them: one line, exit 1, no case run.
# script and its arguments | hidden | output wanted (lines joined by ';')
while IFS='|' read -r script hidden want; do
    [ -n "$script" ] || continue
    # shellcheck disable=SC2086
    # A script that goes on past its check would run its whole round: cut short.
    (cd "$work" && PATH=$(path_without $hidden) timeout -k 5 20 $script >"$work/out" 2>&1)
    code=$?
    output=$(paste -sd ';' "$work/out")
    [ "$code" = 1 ] && [ "$output" = "$want" ] ||
        fail "$script with $hidden hidden: exit $code and '$output', wanted 1 and '$want'"
done <<CASES
$root/bench/hostile/hostile_round.sh game data $work/round 999|python3|hostile round: python3 is not installed (package python3)
$root/bench/hostile/hostile_round.sh game data $work/round 999|xdotool pgrep|hostile round: xdotool is not installed (package xdotool);hostile round: pgrep is not installed (package procps)
$root/tests/e2e/e2e_test.sh game data $work/e2e|import|e2e_menu_play: import is not installed (package imagemagick)
$root/tests/e2e/hostile_models_test.sh game data crashes $work/models|Xvfb|e2e_hostile_models: Xvfb is not installed (package xvfb)
$root/tests/smoke/run_smoke.sh game|xdotool|smoke test: xdotool is not installed (package xdotool)
$root/tests/smoke/window_lost.sh game helper|xdotool|window lost test: xdotool is not installed (package xdotool)
CASES
[ ! -e "$work/round/results.tsv" ] || fail "the hostile round wrote results with a program missing"
[ "$status" -eq 0 ] && echo "ok: ${#qv_tool_packages[@]} programs' packages installed by setup.sh; missing ones named"
exit $status
