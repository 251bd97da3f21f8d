#!/usr/bin/env bash
# Runs the README's test command on a fresh Debian 12 (bookworm): a chroot
# made with debootstrap (--variant=minbase, plus git, as a machine that has
# just cloned the repository), into which one commit of a repository is
# cloned; then ./scripts/test.sh runs in it as root, with CI=true and no
# standard input, as CI runs it. A tool, not part of the test run; needs root
# and, the first time, debootstrap (apt-get install debootstrap) and the
# network to the host's Debian mirror.
#
#   tools/fresh_debian_check.sh [options] REPOSITORY [COMMIT]
#     REPOSITORY  a clone or work tree of the project (a path)
#     COMMIT      what to check out (default HEAD of REPOSITORY)
#     -d DIR      where the chroot lives (default /work/chroot-fresh); keep
#                 it outside the repository
#     -l FILE     the run's log (default DIR/test-<commit>-<time>.log)
#     -n          make the bare chroot anew even where DIR already has one
#     -c COMMAND  run COMMAND in the clone in place of ./scripts/test.sh (to
#                 try one part, or this tool itself: -c 'exit 3')
#   e.g. tools/fresh_debian_check.sh /work/main main
# The first run makes the bare chroot (a few minutes); a whole test run then
# takes about half an hour on a machine shared with other builds. One check
# at a time in one DIR (a second one there is refused); another DIR for two.
#
# DIR/base is the bare chroot: debootstrap, git and the host's apt set-up
# (sources, their keyrings, the apt.conf.d entries that reach the mirror:
# proxies and the like), nothing more; it is made once and never run in.
# Every check copies it to DIR/run afresh, so nothing a previous run installed
# or built is there. DIR/run stays after the run for a look (the build trees
# are in DIR/run/root/quorvane); the next run removes it.
#
# The run is made in a mount namespace of its own: /proc, /sys, /dev,
# /dev/pts and /dev/shm are mounted there and go with it however the run
# ends. The host's /tmp is the chroot's /tmp, so that the tests' virtual
# displays on both sides see each other's numbers as taken (an X server also
# listens on names that a chroot does not separate): the run shares the
# machine as one more work tree's test run would. When this script is ended
# early, every process whose root is the chroot is ended with it.
#
# Every line of the log starts with the time it was written. Prints the test
# run's closing lines (each ctest run's count, the failed tests, the format
# check), its exit code and how long it took;
# exits with the test run's exit code (2 when the chroot could not be made).
set -euo pipefail
# All of it in one block, read whole before it runs: the file may change
# under a long run (a checkout, a merge) without changing the run.
{

dir=/work/chroot-fresh
log=""
renew=0
command=./scripts/test.sh
while getopts "d:l:nc:h" opt; do
    case $opt in
    d) dir=$OPTARG ;;
    l) log=$OPTARG ;;
    n) renew=1 ;;
    c) command=$OPTARG ;;
    *)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 2
        ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] && [ $# -le 2 ] || {
    echo "usage: $0 [-d DIR] [-l LOG] [-n] [-c COMMAND] REPOSITORY [COMMIT]" >&2
    exit 2
}
repo=$(realpath "$1")
commit=${2:-HEAD}

fail() {
    echo "fresh_debian_check: $*" >&2
    exit 2
}
[ "$(id -u)" -eq 0 ] || fail "must run as root (debootstrap, chroot and mounts)"
for tool in git unshare chroot mount; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
sha=$(git -C "$repo" rev-parse --verify --quiet "$commit^{commit}") ||
    fail "$commit is not a commit of $repo"
mkdir -p "$dir"
dir=$(realpath "$dir")
exec 9>"$dir/lock"
flock -n 9 || fail "another check is running in $dir"
case "$dir/" in "$repo"/*) fail "the chroot ($dir) must lie outside the repository" ;; esac
base=$dir/base
run=$dir/run

# Refuses to go on while anything is mounted under a tree about to be removed.
remove_tree() {
    local tree=$1
    [ -e "$tree" ] || return 0
    if awk -v t="$tree/" 'index($2 "/", t) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
        fail "something is still mounted under $tree (see /proc/self/mounts); not removing it"
    fi
    rm -rf --one-file-system "$tree"
}

# The host's Debian mirror, from its apt sources.
host_mirror() {
    local uri
    uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk 'tolower($1) == "uris:" && $2 ~ /debian\/?$/ { print $2; exit }')
    [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" && $0 ~ /bookworm/ && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }')
    echo "${uri:-http://deb.debian.org/debian}"
}

make_base() {
    command -v debootstrap >/dev/null || fail "debootstrap is not installed (apt-get install debootstrap)"
    remove_tree "$base"
    local mirror proxy
    mirror=$(host_mirror)
    # debootstrap fetches with wget, which takes the proxy from the environment.
    proxy=$(apt-config dump 2>/dev/null | sed -n 's/^Acquire::http::Proxy "\(.*\)";$/\1/p' | head -n 1)
    [ -n "$proxy" ] && [ "$proxy" != DIRECT ] && export http_proxy=$proxy
    echo "Making the bare chroot $base from $mirror"
    debootstrap --variant=minbase --include=git bookworm "$base" "$mirror" ||
        fail "debootstrap failed (its log: $base/debootstrap/debootstrap.log)"
    # apt inside reaches the mirror the host reaches, the same way.
    rm -f "$base/etc/apt/sources.list"
    local f key
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        mkdir -p "$base$(dirname "$f")"
        cp "$f" "$base$f"
        for key in $(sed -n 's/.*[Ss]igned-[Bb]y[:=] *\([^] ]*\).*/\1/p' "$f"); do
            [ -f "$key" ] && [ ! -e "$base$key" ] && mkdir -p "$base$(dirname "$key")" && cp "$key" "$base$key"
        done
    done
    for f in /etc/apt/apt.conf.d/*; do
        [ -f "$f" ] && [ ! -e "$base$f" ] && grep -qiE 'proxy|Check-Valid-Until|Check-Date' "$f" && cp "$f" "$base$f"
    done
    [ -f /etc/apt/auth.conf ] && cp /etc/apt/auth.conf "$base/etc/apt/auth.conf"
    [ -d /etc/apt/auth.conf.d ] && cp -a /etc/apt/auth.conf.d/. "$base/etc/apt/auth.conf.d/"
    touch "$base/.fresh-base-complete"
}

start=$(date +%s)
if [ "$renew" -eq 1 ] || [ ! -f "$base/.fresh-base-complete" ]; then
    make_base
fi
echo "Copying the bare chroot to $run"
remove_tree "$run"
cp -a "$base" "$run"
rm -f "$run/.fresh-base-complete"
cp -L /etc/resolv.conf "$run/etc/resolv.conf" 2>/dev/null || true

echo "Cloning $repo at $sha"
git clone --quiet --no-hardlinks --no-checkout "$repo" "$run/root/quorvane"
git -C "$run/root/quorvane" -c advice.detachedHead=false checkout --quiet --detach "$sha"

[ -n "$log" ] || log=$dir/test-${sha:0:12}-$(date +%Y%m%d-%H%M%S).log
: >"$log"
log=$(realpath "$log")
echo "Running $command in the chroot; log: $log"
made=$(date +%s)

# Ends what still runs inside the chroot (by process id, those whose root is
# the chroot), then takes off any mount under it that shows here.
clean_up() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$run" ] && kill -KILL "${p#/proc/}" 2>/dev/null
    done
    awk -v t="$run/" 'index($2 "/", t) == 1 { print $2 }' /proc/self/mounts | sort -r |
        while read -r m; do umount -l "$m" || true; done
}
trap 'clean_up; exit 130' INT TERM HUP
trap clean_up EXIT

set +e
unshare --mount --propagation private /bin/bash -c '
    set -e
    run=$1 log=$2 command=$3
    mount -t proc proc "$run/proc"
    mount --rbind /sys "$run/sys"
    mount --bind /dev "$run/dev"
    mount --bind /dev/pts "$run/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$run/dev/shm"
    mount --bind /tmp "$run/tmp"
    set +e
    # The run starts with descriptors 0 to 2 only, whatever this was handed.
    for fd in $(ls /proc/$$/fd); do
        [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
    done
    chroot "$run" /usr/bin/env -i HOME=/root LOGNAME=root USER=root SHELL=/bin/bash \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI=true \
        /bin/bash -c "cd /root/quorvane && $command" </dev/null 2>&1 |
        while IFS= read -r line || [ -n "$line" ]; do printf "%(%H:%M:%S)T %s\n" -1 "$line"; done >>"$log"
    status=${PIPESTATUS[0]}
    for m in tmp dev/shm dev/pts dev sys proc; do umount -l "$run/$m" 2>/dev/null; done
    exit $status
' fresh-check "$run" "$log" "$command" 9>&- &
# Waited for in the background, so that a signal to this script is acted on
# at once (the traps above), not when the run is over.
wait $!
status=$?
set -e

end=$(date +%s)
echo "----"
grep -E '^[0-9:]{8} ([0-9]+% tests passed|The following tests FAILED|[[:space:]]+[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Subprocess aborted|Exception)|Not formatted|format\.sh:|Installing: |Total Test time)' "$log" || true
echo "commit $sha: $command exited $status"
echo "time: $((made - start)) s to make and copy the chroot and clone, $((end - made)) s for the test run"
echo "log: $log"
exit $status
}
