# SPDX-License-Identifier: GPL-3.0-or-later
# Starts what the tests need and stops it on exit: a throwaway PostgreSQL
# cluster and a throwaway MariaDB server, each on a loopback port, and a
# temporary ODBC ini file with the test data sources. The user's own data sources are never read or written.
# Sourced by ./test after tools/common.sh.

start_test_environment() {
    TEST_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-test.XXXXXX")
    chmod 755 "$TEST_ROOT"
    trap stop_test_environment EXIT

    # SQLite: a fresh database file made from the fixture script.
    sqlite3 "$TEST_ROOT/test.sqlite" < "$VOSTREL_ROOT/tests/fixtures/sqlite.sql" >/dev/null

    # PostgreSQL refuses to run as root: the cluster belongs to an unprivileged user.
    local pgbin
    pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    PG_DATA="$TEST_ROOT/pg"
    mkdir -p "$PG_DATA"
    local run_as=()
    if [ "$(id -u)" = 0 ]; then
        chown postgres: "$PG_DATA"
        run_as=(runuser -u postgres --)
    fi
    PG_CTL=("${run_as[@]}" "$pgbin/pg_ctl")
    PG_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    PG_SUPERUSER=$("${run_as[@]}" id -un)
    "${run_as[@]}" "$pgbin/initdb" -D "$PG_DATA" -U "$PG_SUPERUSER" -A trust --auth-host=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$TEST_ROOT/initdb.log" 2>&1
    cat >>"$PG_DATA/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $PG_PORT
unix_socket_directories = '$PG_DATA'
fsync = off
max_connections = 40
CONF
    "${PG_CTL[@]}" -D "$PG_DATA" -l "$PG_DATA/server.log" -w start >/dev/null
    PSQL=("${run_as[@]}" psql -h "$PG_DATA" -p "$PG_PORT" -U "$PG_SUPERUSER" -v ON_ERROR_STOP=1 -q)
    "${PSQL[@]}" -d postgres < "$VOSTREL_ROOT/tests/fixtures/pg-roles.sql" >/dev/null
    "${PSQL[@]}" -d vostrel < "$VOSTREL_ROOT/tests/fixtures/pg.sql" >/dev/null

    start_test_mariadb

    # The data sources, in an ini file of their own.
    export ODBCINI="$TEST_ROOT/odbc.ini"
    cat >"$ODBCINI" <<INI
[VostrelSqlite]
Driver=SQLite3
Database=$TEST_ROOT/test.sqlite
StepAPI=1

[VostrelSqliteDefault]
Driver=SQLite3
Database=$TEST_ROOT/test.sqlite

[VostrelPg]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$PG_PORT
Database=vostrel
UseDeclareFetch=1
Fetch=1000

[VostrelPgDefault]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$PG_PORT
Database=vostrel

[VostrelPgReplicas]
Driver=PostgreSQL Unicode
Servername=127.0.0.1,127.0.0.2
Port=$PG_PORT
Database=vostrel_replicas
pqopt=target_session_attrs=prefer-standby

[VostrelMaria]
Driver=MariaDB Unicode
Server=127.0.0.1
Port=$MARIA_PORT
Database=vostrel
NO_CACHE=1
FORWARDONLY=1

[VostrelMariaDefault]
Driver=MariaDB Unicode
Server=127.0.0.1
Port=$MARIA_PORT
Database=vostrel
INI
    export VOSTREL_TEST_ROOT="$TEST_ROOT"
    export VOSTREL_TEST_SQLITE_DSN=VostrelSqlite
    export VOSTREL_TEST_SQLITE_DEFAULT_DSN=VostrelSqliteDefault
    export VOSTREL_TEST_SQLITE_FILE="$TEST_ROOT/test.sqlite"
    export VOSTREL_TEST_PG_DSN=VostrelPg
    export VOSTREL_TEST_PG_DEFAULT_DSN=VostrelPgDefault
    # The primary and its hot standby (tools/test-pg-standby.sh, started by
    # the tests that use it): the standby while it runs, else the primary.
    export VOSTREL_TEST_PG_REPLICAS_DSN=VostrelPgReplicas
    export VOSTREL_TEST_PG_USER=vostrel
    export VOSTREL_TEST_PG_PASSWORD=vostrel-test
    export VOSTREL_TEST_PG_SPECIAL_USER=vostrel_special
    export VOSTREL_TEST_PG_SPECIAL_PASSWORD='p;Database=other}x é'
    export VOSTREL_TEST_PG_DATA="$PG_DATA"
    export VOSTREL_TEST_PG_PORT="$PG_PORT"
    export VOSTREL_TEST_PG_SUPERUSER="$PG_SUPERUSER"
    export VOSTREL_TEST_MARIA_DSN=VostrelMaria
    export VOSTREL_TEST_MARIA_DEFAULT_DSN=VostrelMariaDefault
    export VOSTREL_TEST_MARIA_USER=vostrel
    export VOSTREL_TEST_MARIA_PASSWORD=vostrel-test
    export VOSTREL_TEST_MARIA_SPECIAL_USER=' vostrel;{x}=łódź'
    export VOSTREL_TEST_MARIA_SPECIAL_PASSWORD=' p;Database=other}{x=é ż '
    export VOSTREL_TEST_MARIA_PORT="$MARIA_PORT"
    export VOSTREL_TEST_MARIA_DIR="$MARIA_DIR"
    export VOSTREL_TEST_MARIA_CTL="$VOSTREL_ROOT/tools/test-mariadb.sh"
}

# MariaDB: a data folder of its own with the server's socket, a loopback
# port (tools/test-mariadb.sh runs it; the fault tests restart it with it).
start_test_mariadb() {
    MARIA_DIR="$TEST_ROOT/maria"
    MARIA_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    "$VOSTREL_ROOT/tools/test-mariadb.sh" "$MARIA_DIR" init "$MARIA_PORT"
    "$VOSTREL_ROOT/tools/test-mariadb.sh" "$MARIA_DIR" start
    "$VOSTREL_ROOT/tools/test-mariadb.sh" "$MARIA_DIR" sql < "$VOSTREL_ROOT/tests/fixtures/maria-roles.sql"
    "$VOSTREL_ROOT/tools/test-mariadb.sh" "$MARIA_DIR" sql vostrel < "$VOSTREL_ROOT/tests/fixtures/maria.sql"
}

stop_test_environment() {
    # A standby left by an interrupted run goes before its primary.
    if [ -n "${TEST_ROOT:-}" ] && [ -f "$TEST_ROOT/pg-standby/postmaster.pid" ]; then
        "${PG_CTL[@]}" -D "$TEST_ROOT/pg-standby" -m immediate stop >/dev/null 2>&1 || true
    fi
    if [ -n "${PG_DATA:-}" ] && [ -f "$PG_DATA/postmaster.pid" ]; then
        "${PG_CTL[@]}" -D "$PG_DATA" -m immediate stop >/dev/null 2>&1 || true
    fi
    if [ -n "${MARIA_DIR:-}" ]; then
        "$VOSTREL_ROOT/tools/test-mariadb.sh" "$MARIA_DIR" stop >/dev/null 2>&1 || true
    fi
    [ -n "${TEST_ROOT:-}" ] && rm -rf "$TEST_ROOT"
}
