#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, on SQLite and on a throwaway
# PostgreSQL server started on loopback for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test

build=${KORVELL_BUILD_DIR:-build/ci}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELL_WERROR=ON
cmake --build "$build" -j"$(nproc)"

pgdata=${KORVELL_PG_DATA:-/tmp/korvell-test-pg-$(id -u)}
pgport=${KORVELL_PG_PORT:-54329}
KORVELL_TEST_PG=$(bash scripts/pg-test-server.sh "$pgdata" "$pgport")
export KORVELL_TEST_PG
export KORVELL_TEST_PG_SERVER="127.0.0.1:$pgport"

# The include graph of src/ runs one way (db → … → subsystems).
bash scripts/check-layers.sh
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
