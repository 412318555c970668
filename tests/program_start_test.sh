#!/usr/bin/env bash
# The desktop program from process start to its painted main window, as a workstation starts it:
# path.ini naming a fresh embedded database, login, splash, main window (the program's start-up
# benchmark mode logs in by itself and ends once the main window is painted).
#
#   program_start_test.sh KORVELL KORVELL_ADMIN
set -euo pipefail
korvell=${1:?usage: program_start_test.sh KORVELL KORVELL_ADMIN}
admin=${2:?usage: program_start_test.sh KORVELL KORVELL_ADMIN}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$admin" config --ini "$work/path.ini" --server "$work/korvell.db" --user admin >/dev/null
"$admin" init --ini "$work/path.ini" >/dev/null

status=0
out=$(QT_QPA_PLATFORM=offscreen KORVELL_BENCH_STARTUP=1 KORVELL_BENCH_INI="$work/path.ini" \
      timeout 60 "$korvell" 2>"$work/stderr") || status=$?
if [ "$status" != 0 ] || ! grep -q '^painted_at_us=[0-9]' <<<"$out"; then
    echo "korvell ended with status $status without painting its main window" >&2
    cat "$work/stderr" >&2
    exit 1
fi
echo "main window painted"
