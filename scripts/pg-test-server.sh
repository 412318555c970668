#!/usr/bin/env bash
# Starts a throwaway PostgreSQL server on loopback for the tests and prints the libpq conninfo
# of its test database on standard output. Usage: pg-test-server.sh [DATADIR] [PORT]
# Stop it with: pg_ctl -D DATADIR stop (as the user that owns DATADIR).
set -euo pipefail
datadir=${1:-/tmp/korvell-pg}
port=${2:-54329}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found (apt-get install postgresql)" >&2; exit 1; }

# The server refuses to run as root; use the postgres account then.
runas=()
if [ "$(id -u)" = 0 ]; then runas=(runuser -u postgres --); fi

if [ ! -f "$datadir/PG_VERSION" ]; then
  rm -rf "$datadir"; mkdir -p "$datadir"
  [ "$(id -u)" = 0 ] && chown postgres: "$datadir"
  "${runas[@]}" "$bindir/initdb" -D "$datadir" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
fi
if ! "${runas[@]}" "$bindir/pg_ctl" -D "$datadir" status >/dev/null 2>&1; then
  "${runas[@]}" "$bindir/pg_ctl" -D "$datadir" -l "$datadir/server.log" -w \
    -o "-p $port -k $datadir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null
fi
psql=("${runas[@]}" "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -v ON_ERROR_STOP=1 -qAt)
if [ -z "$("${psql[@]}" -c "select 1 from pg_roles where rolname='wq'")" ]; then
  "${psql[@]}" -c "create role wq login password 'korvell-test'"
fi
for db in wqdata korvell_test; do
  if [ -z "$("${psql[@]}" -c "select 1 from pg_database where datname='$db'")" ]; then
    "${psql[@]}" -c "create database $db owner wq encoding 'UTF8' template template0"
  fi
done
echo "host=127.0.0.1 port=$port dbname=korvell_test user=wq password=korvell-test"
