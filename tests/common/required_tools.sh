# Shared by the scripts of the tests and benchmarks that call programs beyond
# the game (tests/e2e, tests/smoke, bench/hostile and the other benchmarks
# that drive the game). Source it; it runs nothing by itself.
#
# The Debian package of every such program that a fresh Debian 12 may lack,
# as "program package": each of these packages is in scripts/setup.sh's list
# (tests/scripts/setup_packages_test.sh checks that). The rest they call
# (coreutils, util-linux, grep, sed, findutils, bash...) are Debian's
# Essential packages, on every Debian.
qv_tool_packages=(
    "/usr/bin/time time"
    "python3 python3"
    "pgrep procps"
    "awk mawk"
    "mount mount"
    "umount mount"
    "Xvfb xvfb"
    "xvfb-run xvfb"
    "xauth xauth"
    "xdotool xdotool"
    "import imagemagick"
    "identify imagemagick"
    "compare imagemagick"
    "clang-format clang-format"
    "git git"
    "cmake cmake"
    "ctest cmake"
)

# The package of a program of the table above ("" when it has none).
qv_tool_package() {  # program
    local entry
    for entry in "${qv_tool_packages[@]}"; do
        [ "${entry% *}" = "$1" ] && { echo "${entry#* }"; return 0; }
    done
    echo ""
}

# Prints "WHO: PROGRAM is not installed (package PACKAGE)" for every program
# that cannot be run, and returns 1 when there was one. A program named by
# its path must be there; one named alone must be on the PATH.
require_tools() {  # who, program...
    local who=$1 tool package missing=0
    shift
    for tool in "$@"; do
        if [ "${tool#/}" != "$tool" ]; then
            [ -x "$tool" ] && continue
        else
            command -v "$tool" >/dev/null 2>&1 && continue
        fi
        package=$(qv_tool_package "$tool")
        echo "$who: $tool is not installed${package:+ (package $package)}"
        missing=1
    done
    return $missing
}
