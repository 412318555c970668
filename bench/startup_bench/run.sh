#!/usr/bin/env bash
# Start-up and list figures of the desktop program.
#
#   bench/startup_bench/run.sh BUILD_DIR [RUNS]
#
# BUILD_DIR holds korvell, korvell-admin, korvell_minimal_window and korvell_grid_bench.
# Without a display the programs run on Qt's offscreen platform (set QT_QPA_PLATFORM=xcb under
# xvfb-run or a desktop to measure a real window system).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-20}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/korvell-admin" config --ini "$work/path.ini" --server "$work/korvell.db" --user admin >/dev/null
"$build/korvell-admin" init --ini "$work/path.ini" >/dev/null

# Wall time of one run in microseconds.
time_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# Median and mean of the numbers on stdin, in milliseconds.
stats() {
    sort -n | awk '{ v[NR] = $1; s += $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
              printf "median %.1f ms  mean %.1f ms  (%d runs)\n", m / 1000, s / NR / 1000, NR }'
}

# One warm-up run each, so that both read the libraries from the page cache.
KORVELL_BENCH_STARTUP=1 KORVELL_BENCH_INI="$work/path.ini" "$build/korvell" >/dev/null 2>&1
"$build/korvell_minimal_window" >/dev/null 2>&1

korvell_times=$(for _ in $(seq "$runs"); do
    KORVELL_BENCH_STARTUP=1 KORVELL_BENCH_INI="$work/path.ini" time_us "$build/korvell"
done)
minimal_times=$(for _ in $(seq "$runs"); do time_us "$build/korvell_minimal_window"; done)

echo "start-up to the main window painted (platform $QT_QPA_PLATFORM)"
echo "  korvell (login, splash, main window): $(echo "$korvell_times" | stats)"
echo "  minimal Qt window:                    $(echo "$minimal_times" | stats)"
k=$(echo "$korvell_times" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
m=$(echo "$minimal_times" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
awk -v k="$k" -v m="$m" 'BEGIN { printf "  ratio (medians): %.2f (goal: at most 1.5)\n", k / m }'

echo
echo "list screen: time until the first rows are painted"
"$build/korvell_grid_bench"
