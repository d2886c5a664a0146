#!/usr/bin/env bash
# Stops the MariaDB server that mariadb-start.sh started in DIR, if it runs.
#
#   mariadb-stop.sh DIR
set -u
dir=${1:?folder}
pidfile=$dir/mysqld.pid
rm -f "$dir/puerto"
[ -f "$pidfile" ] || exit 0
pid=$(cat "$pidfile")
# Only a server of ours: the number may have been reused since.
if [ -n "$pid" ] && [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = mariadbd ]; then
  kill "$pid" 2>/dev/null
  for _ in $(seq 100); do
    [ -d /proc/"$pid" ] || break
    sleep 0.2
  done
  [ -d /proc/"$pid" ] && kill -9 "$pid" 2>/dev/null
fi
rm -f "$pidfile"
exit 0
