#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The throwaway MariaDB server of the tests, all of it in one folder: the
# data, the socket, the log and the port it listens on (loopback only).
#   test-mariadb.sh DIR init PORT   makes the data folder
#   test-mariadb.sh DIR start       starts the server; returns once it answers
#   test-mariadb.sh DIR stop        stops it; returns once it has ended
#   test-mariadb.sh DIR restart
#   test-mariadb.sh DIR sql ARGS    the command-line client, as the server's administrator
# The server reads no option file (--no-defaults): neither the machine's
# server settings nor a server already running come into it. It runs as
# whoever runs this; mariadbd agrees to run as root only when told so by
# --user, which names that same user.
set -euo pipefail
dir=$1
command=$2
me=$(id -un)
client=(mariadb --no-defaults --default-character-set=utf8mb4 --socket="$dir/sock" -u "$me")

start() {
    /usr/sbin/mariadbd --no-defaults --user="$me" --datadir="$dir/data" --socket="$dir/sock" \
        --port="$(cat "$dir/port")" --bind-address=127.0.0.1 --pid-file="$dir/mariadbd.pid" \
        --log-error="$dir/server.log" --skip-log-bin --innodb-flush-log-at-trx-commit=0 \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci --skip-name-resolve --max-connections=60 \
        </dev/null >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 300); do
        "${client[@]}" -e 'select 1' >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "The test MariaDB server did not start: see $dir/server.log" >&2
    return 1
}

stop() {
    [ -f "$dir/mariadbd.pid" ] || return 0
    local pid
    pid=$(cat "$dir/mariadbd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

case "$command" in
    init)
        mkdir -p "$dir"
        echo "$3" >"$dir/port"
        # The administrator is the user running this, known by the socket's peer.
        mariadb-install-db --no-defaults --user="$me" --datadir="$dir/data" --skip-test-db \
            --auth-root-authentication-method=socket >"$dir/install.log" 2>&1 ||
            { cat "$dir/install.log" >&2; exit 1; }
        ;;
    start) start ;;
    stop) stop ;;
    restart) stop; start ;;
    sql) shift 2; exec "${client[@]}" "$@" ;;
    *) echo "unknown command $command" >&2; exit 2 ;;
esac
