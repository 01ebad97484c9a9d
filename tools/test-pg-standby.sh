#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A streaming hot standby of the tests' PostgreSQL server (tools/test-env.sh),
# for the tests of a data source that names both servers. The primary listens
# on 127.0.0.1, the standby on 127.0.0.2 at the same port, since psqlODBC
# gives every host of its list the one Port.
#   test-pg-standby.sh start   copies the primary (pg_basebackup -R), starts
#                              the standby, then makes the tests' database on
#                              the primary and returns once the standby has it
#   test-pg-standby.sh stop    stops the standby (also when it is gone already)
# Run by a ctest fixture, so that only the tests that need it pay for it.
set -euo pipefail
primary=$VOSTREL_TEST_PG_DATA
port=$VOSTREL_TEST_PG_PORT
standby=$VOSTREL_TEST_ROOT/pg-standby
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
# PostgreSQL runs as the owner of the primary's cluster (postgres under root).
run_as=()
owner=$(stat -c %U "$primary")
[ "$owner" = "$(id -un)" ] || run_as=(runuser -u "$owner" --)
psql_on() { "${run_as[@]}" psql -h "$1" -p "$port" -U "$VOSTREL_TEST_PG_SUPERUSER" -v ON_ERROR_STOP=1 -qAt "${@:2}"; }

start() {
    stop
    rm -rf "$standby"
    mkdir -m 700 "$standby"
    [ ${#run_as[@]} = 0 ] || chown "$owner": "$standby"
    "${run_as[@]}" "$pgbin/pg_basebackup" -h "$primary" -p "$port" -U "$VOSTREL_TEST_PG_SUPERUSER" \
        -D "$standby" -R -X stream -c fast 2> >(grep -v 'skipping special file' >&2)
    # The copy holds the primary's socket lock file and settings: the
    # standby gets its own address and socket folder.
    rm -f "$standby"/.s.PGSQL.*
    cat >>"$standby/postgresql.conf" <<CONF
listen_addresses = '127.0.0.2'
unix_socket_directories = '$standby'
hot_standby = on
CONF
    "${run_as[@]}" "$pgbin/pg_ctl" -D "$standby" -l "$standby/server.log" -w start >/dev/null
    # Made after the copy, so that what the tests read has come by streaming.
    psql_on "$primary" -d postgres <<'SQL'
DROP DATABASE IF EXISTS vostrel_replicas;
CREATE DATABASE vostrel_replicas OWNER vostrel;
SQL
    psql_on "$primary" -d vostrel_replicas <<'SQL'
SET ROLE vostrel;
CREATE TABLE readings (id integer PRIMARY KEY, station text, value numeric(8, 2), taken timestamp, note text);
INSERT INTO readings
SELECT i, 'stacja ' || (i % 7) || ' — łódź', round((i * 3.7) % 1000, 2), timestamp '2026-01-01' + i * interval '17 minutes',
       CASE WHEN i % 5 = 0 THEN NULL ELSE repeat('ż', i % 11) END
FROM generate_series(1, 500) AS i;
SQL
    local lsn tries=0
    lsn=$(psql_on "$primary" -d postgres -c 'SELECT pg_current_wal_lsn()')
    until [ "$(psql_on "$standby" -d postgres -c "SELECT pg_last_wal_replay_lsn() >= '$lsn'")" = t ]; do
        tries=$((tries + 1))
        if [ $tries -gt 300 ]; then
            echo "The standby did not catch up with the primary; its log:" >&2
            cat "$standby/server.log" >&2
            return 1
        fi
        sleep 0.1
    done
}

stop() {
    if [ -f "$standby/postmaster.pid" ]; then
        "${run_as[@]}" "$pgbin/pg_ctl" -D "$standby" -m fast -w stop >/dev/null
    fi
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
