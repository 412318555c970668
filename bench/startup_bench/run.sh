#!/usr/bin/env bash
# Start-up and list figures of the desktop program.
#
#   bench/startup_bench/run.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is the build tree (build/ci after scripts/test.sh): korvell and korvell-admin at
# its top, korvell_minimal_window and korvell_grid_bench under bench/startup_bench/.
# Without a display the programs run on Qt's offscreen platform (set QT_QPA_PLATFORM=xcb under
# xvfb-run or on a desktop to measure a real window system).
#
# Start-up: the time from the moment this script starts the process until its main window has
# been painted (each program prints the wall-clock time of that paint), for korvell in its
# benchmark mode (it logs in by itself from a fresh embedded database and path.ini, shows the
# splash and builds and shows the main window) and for a Qt program that opens one empty window.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-20}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

fail() {
    echo "run.sh: $*" >&2
    exit 1
}
[ -d "$build" ] || fail "no build directory $build (build it first: bash scripts/test.sh)"
# A program in the build tree: at its top, or where CMake puts the benchmark's own programs.
program() {
    local p
    for p in "$build/$1" "$build/bench/startup_bench/$1"; do
        if [ -x "$p" ]; then
            echo "$p"
            return
        fi
    done
    fail "$1 not found in $build or $build/bench/startup_bench (build it first: bash scripts/test.sh)"
}
korvell_bin=$(program korvell)
admin_bin=$(program korvell-admin)
minimal_bin=$(program korvell_minimal_window)
grid_bin=$(program korvell_grid_bench)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$admin_bin" config --ini "$work/path.ini" --server "$work/korvell.db" --user admin >/dev/null
"$admin_bin" init --ini "$work/path.ini" >/dev/null

# Microseconds from starting the program to its first paint.
to_paint_us() {
    local start painted
    start=${EPOCHREALTIME/./}
    painted=$("$@" 2>"$work/stderr" | sed -n 's/^painted_at_us=//p') || true
    if [ -z "$painted" ]; then
        cat "$work/stderr" >&2
        fail "$* ended without painting its window"
    fi
    echo $((painted - start))
}

# Median and mean of the numbers on stdin (microseconds), in milliseconds.
stats() {
    sort -n | awk '{ v[NR] = $1; s += $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
              printf "median %.1f ms  mean %.1f ms  (%d runs)\n", m / 1000, s / NR / 1000, NR }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Started as the minimal window is: by one fork and exec (a function would fork once more).
korvell() { KORVELL_BENCH_STARTUP=1 KORVELL_BENCH_INI="$work/path.ini" exec "$korvell_bin"; }

# One warm-up run each, so that both find the libraries and fonts in the page cache.
to_paint_us korvell >/dev/null
to_paint_us "$minimal_bin" >/dev/null

korvell_times=""
minimal_times=""
cjk_times=""
for _ in $(seq "$runs"); do
    # Alternate them, so that a busy moment of the machine hits all alike.
    korvell_times+="$(to_paint_us korvell)"$'\n'
    minimal_times+="$(to_paint_us "$minimal_bin")"$'\n'
    cjk_times+="$(to_paint_us "$minimal_bin" cjk)"$'\n'
done
korvell_times=${korvell_times%$'\n'}
minimal_times=${minimal_times%$'\n'}
cjk_times=${cjk_times%$'\n'}

echo "start-up: process start to main window painted (platform $QT_QPA_PLATFORM)"
echo "  korvell (login, splash, main window): $(echo "$korvell_times" | stats)"
echo "  minimal Qt window:                    $(echo "$minimal_times" | stats)"
echo "  minimal window, one line of Chinese:  $(echo "$cjk_times" | stats)"
k=$(echo "$korvell_times" | median)
m=$(echo "$minimal_times" | median)
awk -v k="$k" -v m="$m" 'BEGIN { printf "  ratio of the medians: %.2f (goal: at most 1.5)\n", k / m }'

echo
echo "list screen: time until the first rows are painted"
"$grid_bin" 2>"$work/stderr" || {
    cat "$work/stderr" >&2
    fail "$grid_bin failed"
}
