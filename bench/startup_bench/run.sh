#!/usr/bin/env bash
# Start-up and list figures of the desktop program.
#
#   bench/startup_bench/run.sh BUILD_DIR [RUNS]
#
# BUILD_DIR holds korvell, korvell-admin, korvell_minimal_window and korvell_grid_bench.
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/korvell-admin" config --ini "$work/path.ini" --server "$work/korvell.db" --user admin >/dev/null
"$build/korvell-admin" init --ini "$work/path.ini" >/dev/null

# Microseconds from starting the program to its first paint.
to_paint_us() {
    local start painted
    start=${EPOCHREALTIME/./}
    painted=$("$@" 2>/dev/null | sed -n 's/^painted_at_us=//p')
    echo $((painted - start))
}

# Median and mean of the numbers on stdin (microseconds), in milliseconds.
stats() {
    sort -n | awk '{ v[NR] = $1; s += $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
              printf "median %.1f ms  mean %.1f ms  (%d runs)\n", m / 1000, s / NR / 1000, NR }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

korvell() { KORVELL_BENCH_STARTUP=1 KORVELL_BENCH_INI="$work/path.ini" "$build/korvell"; }

# One warm-up run each, so that both find the libraries and fonts in the page cache.
korvell >/dev/null 2>&1
"$build/korvell_minimal_window" >/dev/null 2>&1

korvell_times=""
minimal_times=""
cjk_times=""
for _ in $(seq "$runs"); do
    # Alternate them, so that a busy moment of the machine hits all alike.
    korvell_times+="$(to_paint_us korvell)"$'\n'
    minimal_times+="$(to_paint_us "$build/korvell_minimal_window")"$'\n'
    cjk_times+="$(to_paint_us "$build/korvell_minimal_window" cjk)"$'\n'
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
"$build/korvell_grid_bench" 2>/dev/null
