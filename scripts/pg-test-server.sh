#!/usr/bin/env bash
# Starts a throwaway PostgreSQL server on loopback for the tests and prints the libpq conninfo
# of its test database on standard output. Usage: pg-test-server.sh [DATADIR] [PORT]
# Stop it with: pg_ctl -D DATADIR stop (as the user that owns DATADIR).
#
# The server asks every client for a password (scram-sha-256, on the socket too), as an
# office's server does: the superuser postgres has the password in DATADIR/superuser.pw, the
# test role wq (which may create roles, for the tests of the operators' own roles) has
# korvell-test.
set -euo pipefail
datadir=${1:-/tmp/korvell-pg}
port=${2:-54329}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found (apt-get install postgresql)" >&2; exit 1; }

# The server refuses to run as root; use the postgres account then.
runas=()
if [ "$(id -u)" = 0 ]; then runas=(runuser -u postgres --); fi

superpw=korvell-super
# A data folder made by an earlier version of this script lets every client in without a
# password: it is a throwaway server, so it is made anew.
if [ -f "$datadir/PG_VERSION" ] && [ ! -f "$datadir/superuser.pw" ]; then
  "${runas[@]}" "$bindir/pg_ctl" -D "$datadir" stop -m fast >/dev/null 2>&1 || true
  rm -rf "$datadir"
fi
if [ ! -f "$datadir/PG_VERSION" ]; then
  rm -rf "$datadir"; mkdir -p "$datadir"
  [ "$(id -u)" = 0 ] && chown postgres: "$datadir"
  pwfile=$(mktemp)
  printf '%s\n' "$superpw" > "$pwfile"
  chmod 644 "$pwfile"
  "${runas[@]}" "$bindir/initdb" -D "$datadir" -U postgres -A scram-sha-256 --pwfile="$pwfile" \
    -E UTF8 --locale=C.UTF-8 >/dev/null
  rm -f "$pwfile"
  printf '%s\n' "$superpw" > "$datadir/superuser.pw"
  [ "$(id -u)" = 0 ] && chown postgres: "$datadir/superuser.pw"
  chmod 600 "$datadir/superuser.pw"
fi
if ! "${runas[@]}" "$bindir/pg_ctl" -D "$datadir" status >/dev/null 2>&1; then
  "${runas[@]}" "$bindir/pg_ctl" -D "$datadir" -l "$datadir/server.log" -w \
    -o "-p $port -k $datadir -c listen_addresses=127.0.0.1 -c password_encryption=scram-sha-256 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" start >/dev/null
fi
psql=("${runas[@]}" env PGPASSWORD="$superpw" "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -v ON_ERROR_STOP=1 -qAt)
if [ -z "$("${psql[@]}" -c "select 1 from pg_roles where rolname='wq'")" ]; then
  "${psql[@]}" -c "create role wq login createrole createdb password 'korvell-test'"
fi
"${psql[@]}" -c "alter role wq createrole createdb"
for db in wqdata korvell_test; do
  if [ -z "$("${psql[@]}" -c "select 1 from pg_database where datname='$db'")" ]; then
    "${psql[@]}" -c "create database $db owner wq encoding 'UTF8' template template0"
  fi
done
echo "host=127.0.0.1 port=$port dbname=korvell_test user=wq password=korvell-test"
