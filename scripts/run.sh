#!/usr/bin/env bash
# Builds the program and starts it on the embedded database. On the first run it writes
# path.ini beside the program, pointing at a database file in the user's data folder, and
# creates that database; later runs keep both as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run

build=${KORVELL_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVELL_BUILD_TESTS=OFF -DKORVELL_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"

datadir=${XDG_DATA_HOME:-$HOME/.local/share}/korvell
mkdir -p "$datadir"
dbfile="$datadir/korvell.db"
ini="$build/path.ini"
if [ ! -f "$ini" ]; then
  # An embedded database has no password: nothing to ask for.
  "$build/korvell-admin" config --ini "$ini" --server "$dbfile" --user admin </dev/null
fi
if [ ! -f "$dbfile" ]; then
  "$build/korvell-admin" init --ini "$ini"
fi
echo "数据库: $dbfile"
echo "配置文件: $ini"
if [ -x "$build/korvell" ]; then
  exec "$build/korvell"
fi
