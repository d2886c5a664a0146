#!/usr/bin/env bash
# Starts a MariaDB server of its own for the Wine tests, as the old server runs
# on Windows (table names in lower case), and registers the MariaDB ODBC driver
# for unixODBC under the name the program asks for, in a folder of this build
# (ODBCSYSINI), never in /etc.
#
#   mariadb-start.sh DIR [PORT]
#
# DIR gets: datos/ (a fresh data folder), mysqld.sock, mysqld.pid, mysqld.log,
# odbcinst.ini, puerto (the port it listens on, 127.0.0.1 only) and
# puerto-libre (a port on which nothing listens, for "the server is stopped").
# With PORT it listens on that port (a server that takes the place of another
# one on its address). CALVERIN_MARIADB_OPCIONES: more options for the server,
# separated by blanks (--lc-messages=es_ES: its messages in Spanish).
# mariadb-stop.sh DIR stops it.
set -eu
dir=${1:?folder}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
"$here/mariadb-stop.sh" "$dir"

driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so
[ -f "$driver" ] || { echo "MariaDB ODBC driver not found: $driver (package odbc-mariadb)"; exit 1; }
cat >"$dir/odbcinst.ini" <<INI
[MySQL ODBC 3.51 Driver]
Description=MariaDB Connector/ODBC, under the old driver's name
Driver=$driver
Threading=0
INI

# A port that nothing listens on (not in /proc/net/tcp), from a range of its own.
en_uso() { # port
  local hex
  hex=$(printf '%04X' "$1")
  grep -qi ":$hex " /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
libre() { # port to start from
  local p=$1
  while en_uso "$p" || [ "$p" = "${2:-}" ]; do p=$((p + 1)); done
  echo "$p"
}
inicio=$((20000 + (RANDOM % 20000)))
if [ -n "${2:-}" ]; then
  puerto=$2
else
  puerto=$(libre "$inicio")
fi
libre "$((puerto + 1))" "$puerto" >"$dir/puerto-libre"

rm -rf "$dir/datos"
# Its temporary files in its own folder, from its installation on: /tmp is
# shared with whatever else runs on the machine (an installation here once
# failed on a temporary table of its own that was gone from /tmp before it
# deleted it).
mkdir -p "$dir/tmp"
mariadb-install-db --no-defaults --user=root --datadir="$dir/datos" --tmpdir="$dir/tmp" \
  --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1 ||
  { cat "$dir/install.log"; exit 1; }

setsid mariadbd --no-defaults --user=root --datadir="$dir/datos" --tmpdir="$dir/tmp" --socket="$dir/mysqld.sock" \
  --pid-file="$dir/mysqld.pid" --port="$puerto" --bind-address=127.0.0.1 --lower-case-table-names=1 \
  --skip-name-resolve --log-error="$dir/mysqld.log" ${CALVERIN_MARIADB_OPCIONES:-} </dev/null >/dev/null 2>&1 &

for _ in $(seq 150); do
  if mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
    # The servers of the program's era had no database of views of their
    # own; MariaDB's would stand among the application's databases.
    mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot -e 'DROP DATABASE IF EXISTS sys' ||
      { echo "could not drop the database sys"; exit 1; }
    echo "$puerto" >"$dir/puerto"
    echo "MariaDB ready on 127.0.0.1:$puerto (data: $dir/datos)"
    exit 0
  fi
  sleep 0.2
done
echo "MariaDB did not start:"
cat "$dir/mysqld.log" 2>/dev/null
"$here/mariadb-stop.sh" "$dir"
exit 1
