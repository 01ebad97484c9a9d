#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts a Vostrel program as a user would, runs a statement and closes it.

Usage: run_program.py PROGRAM EXPECTED_SETTINGS_FILE [PROGRAM EXPECTED ...]

For each program: waits for its window on the accessibility bus, types the
SQLite test data source's name and a statement into the window's fields,
presses "Wykonaj", reads the grid and the history, closes the window as a
window manager would (WM_DELETE_WINDOW) and checks that the settings file was
written where expected. Needs an X server, a D-Bus session with the test
keyring, QT_LINUX_ACCESSIBILITY_ALWAYS_ON and the test ODBC data sources.
"""
import configparser
import os
import subprocess
import sys
import time

from Xlib import X, display, protocol

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import atspi_check  # noqa: E402
from atspi_check import Atspi, check, find, press, text_of, wait_for  # noqa: E402

EDITABLE = {Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.EDITBAR, Atspi.Role.PARAGRAPH,
            Atspi.Role.DOCUMENT_TEXT}
STATEMENT = "select id, name from items order by id"


def close_window_of(pid):
    """Asks the program's top-level windows to close, as a window manager does."""
    x = display.Display()
    root = x.screen().root
    wm_protocols = x.intern_atom("WM_PROTOCOLS")
    wm_delete = x.intern_atom("WM_DELETE_WINDOW")
    net_wm_pid = x.intern_atom("_NET_WM_PID")
    sent = 0
    for window in root.query_tree().children:
        prop = window.get_full_property(net_wm_pid, X.AnyPropertyType)
        if prop is None or pid not in prop.value or window.get_wm_name() != "Vostrel":
            continue
        event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                             data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        sent += 1
    x.flush()
    x.close()
    return sent


def run(program, expected_settings, env):
    proc = subprocess.Popen([program], env=env)
    try:
        app = wait_for(lambda: atspi_check.application_of(proc.pid), "%s on the accessibility bus" % program)
        window = wait_for(lambda: find(app, "Vostrel", {Atspi.Role.FRAME, Atspi.Role.WINDOW}),
                          "the main window")
        alias = find(window, "Alias", EDITABLE)
        sql = find(window, "SQL", EDITABLE)
        Atspi.EditableText.set_text_contents(alias, os.environ["VOSTREL_TEST_SQLITE_DSN"])
        Atspi.EditableText.set_text_contents(sql, STATEMENT)
        press(find(window, "Wykonaj", {Atspi.Role.PUSH_BUTTON}))
        history = find(window, "Historia", EDITABLE)
        wait_for(lambda: STATEMENT in text_of(history), "the run in Historia")
        grid = find(window, "Dane", {Atspi.Role.TABLE})
        rows = Atspi.Table.get_n_rows(grid)
        cell = Atspi.Table.get_accessible_at(grid, 2, 1)
        check(rows == 3 and cell is not None and cell.get_name() == "third",
              "the grid holds the 3 rows, the last named 'third' (%d rows, %r)" %
              (rows, cell.get_name() if cell else None))
        check(close_window_of(proc.pid) == 1, "the main window was asked to close")
        check(proc.wait(30) == 0, "the program ended cleanly")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    settings = configparser.ConfigParser()
    settings.optionxform = str
    settings.read(expected_settings, encoding="utf-8")
    check(settings.get("Settings", "Alias", fallback=None) == os.environ["VOSTREL_TEST_SQLITE_DSN"],
          "the alias was saved in %s" % expected_settings)


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        sys.exit(__doc__)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    for program, expected in zip(args[0::2], args[1::2]):
        started = time.monotonic()
        run(program, expected, env)
        print("%s: %.1f s" % (program, time.monotonic() - started))
    if atspi_check.failures:
        sys.exit("%d check(s) failed" % len(atspi_check.failures))


if __name__ == "__main__":
    main()
