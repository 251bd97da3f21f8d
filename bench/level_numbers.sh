# Shared by the benchmarks that tour every level of the real game
# (bench/soak/bench_soak.sh, bench/e2e/bench_e2e.sh). Source it; it runs
# nothing by itself.

# Prints the numbers of the game's levels in table order, one line, read from
# the rows of the level table (src/core/globals/level_table.h: a row starts
# with its number, "{1, ..."). A level's number is also its menu key.
# Returns 1 when the table has no rows.
level_numbers() {
    local table
    table="$(dirname "${BASH_SOURCE[0]}")/../src/core/globals/level_table.h"
    local numbers
    numbers=$(sed -n '/levelTable\[\] = {/,/^};/s/^ *{\([0-9][0-9]*\), .*/\1/p' "$table" 2>/dev/null | tr '\n' ' ')
    numbers=${numbers% }
    [ -n "$numbers" ] || return 1
    echo "$numbers"
}
