#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside the test D-Bus session: starts the session's services, then the command.
set -euo pipefail

# The Secret Service: a gnome-keyring of its own, in a throwaway home, so a
# login keyring left by an earlier run (or the user's own, with another
# password) can never be the one the tests meet, locked.
start_test_keyring() {
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-keyring.XXXXXX")
    mkdir -p "$dir/home" "$dir/data" "$dir/config" "$dir/cache" "$dir/run"
    chmod 700 "$dir" "$dir/run"
    export VOSTREL_TEST_KEYRING_DIR="$dir"
    export VOSTREL_TEST_KEYRING_PASSWORD="vostrel-test-keyring"
    # --unlock creates the login keyring with this password, unlocked (the
    # tests that lock it give the password back to the daemon to unlock it).
    printf '%s' "$VOSTREL_TEST_KEYRING_PASSWORD" | keyring_env \
        gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null
    KEYRING_DIR=$dir
    trap stop_test_keyring EXIT
    # The daemon may claim its bus name a moment after it has forked away,
    # later still on a busy machine.
    local tries=0
    KEYRING_PID=$(secret_service_pid)
    while [ -z "$KEYRING_PID" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
        KEYRING_PID=$(secret_service_pid)
    done
    if [ -z "$KEYRING_PID" ]; then
        echo "The test keyring did not start: the keyring tests cannot run." >&2
        exit 1
    fi
}

# The process that answers for the Secret Service on this session bus.
secret_service_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk '/uint32/ {print $2}' || true
}

# Runs a command in the throwaway keyring's home.
keyring_env() {
    local dir=$VOSTREL_TEST_KEYRING_DIR
    env HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
        XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/run" "$@"
}

stop_test_keyring() {
    local pid
    pid=$(secret_service_pid)
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "${KEYRING_PID:-}" ] && [ "$KEYRING_PID" != "$pid" ] && kill "$KEYRING_PID" 2>/dev/null
    rm -rf "$KEYRING_DIR"
    return 0
}

start_test_keyring
export VOSTREL_TEST_KEYRING=1
# Services the bus starts on demand (the accessibility bus) keep their
# sockets in this session's own folder: without a runtime folder they would
# use one path in the home folder for every session on the machine, and a
# session ending would take another's socket with it.
mkdir -m 700 "$KEYRING_DIR/services"
dbus-update-activation-environment XDG_RUNTIME_DIR="$KEYRING_DIR/services"
"$@"
