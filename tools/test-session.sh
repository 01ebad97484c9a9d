#!/usr/bin/env bash
# Runs inside the test D-Bus session: starts the session's services, then the command.
set -euo pipefail
exec "$@"
