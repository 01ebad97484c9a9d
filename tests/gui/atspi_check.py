#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in the window, read over AT-SPI.

Starts the window host, waits for it on the accessibility bus, and checks
that every control is there under its caption with a fitting role, that the
password field does not give its text away, and that the error box is a
dialog whose message can be read. Needs a D-Bus session, an X server and
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (the ctest entry sets them up).
"""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TIMEOUT = 30.0
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def wait_for(probe, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    sys.exit("timed out waiting for " + what)


def application_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            pass
    return None


def walk(node, depth=0):
    """Every accessible below node, with the tables' cells left out."""
    yield node
    if depth > 25 or node.get_role() == Atspi.Role.TABLE:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(root, name, roles):
    for node in walk(root):
        if node.get_name() == name and node.get_role() in roles:
            return node
    return None


def text_of(node):
    if "Text" not in node.get_interfaces():
        return ""
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def press(node):
    # A button's first action is its press.
    return Atspi.Action.do_action(node, 0)


def main():
    host = subprocess.Popen([sys.argv[1], "--serve"], stdout=subprocess.PIPE, text=True)
    try:
        if host.stdout.readline().strip() != "ready":
            sys.exit("the window host did not start")
        app = wait_for(lambda: application_of(host.pid), "the window on the accessibility bus")
        window = wait_for(lambda: find(app, "Vostrel", {Atspi.Role.FRAME, Atspi.Role.WINDOW}),
                          "the main window")
        check(True, "the main window is a frame named Vostrel")

        editable = {Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.EDITBAR, Atspi.Role.PARAGRAPH,
                    Atspi.Role.DOCUMENT_TEXT}
        expected = [
            ("Alias", editable),
            ("Użytkownik", editable),
            ("Hasło", {Atspi.Role.PASSWORD_TEXT}),
            ("Połącz", {Atspi.Role.PUSH_BUTTON}),
            ("Wykonaj", {Atspi.Role.PUSH_BUTTON}),
            ("ODBC", {Atspi.Role.PUSH_BUTTON}),
            ("SQL", editable),
            ("Dane", {Atspi.Role.TABLE}),
            ("Struktura", editable),
            ("Historia", editable),
        ]
        for name, roles in expected:
            node = find(window, name, roles)
            check(node is not None, "%s is found under its caption with the role %s" %
                  (name, "/".join(sorted(r.value_nick for r in roles))))
        for caption in ("Dane", "Struktura", "Historia"):
            check(find(window, caption, {Atspi.Role.PAGE_TAB}) is not None, "page tab %s" % caption)

        password = find(window, "Hasło", {Atspi.Role.PASSWORD_TEXT})
        if password is not None:
            # The host filled it with "sekret".
            shown = text_of(password)
            check("sekret" not in shown and "sekret" not in password.get_description(),
                  "the password field reads out %r, not its text" % shown)

        # Connect with a data source that does not exist: the error box.
        press(find(window, "Połącz", {Atspi.Role.PUSH_BUTTON}))

        def error_box():
            for i in range(app.get_child_count()):
                top = app.get_child_at_index(i)
                if top is not None and top.get_name() == "Error" and top.get_role() in (
                        Atspi.Role.DIALOG, Atspi.Role.ALERT):
                    return top
            return None

        box = wait_for(error_box, "the error box")
        check(True, "the error box is a dialog named Error (%s)" % box.get_role_name())
        texts = [n.get_name() or text_of(n) for n in walk(box)
                 if n.get_role() in (Atspi.Role.LABEL, Atspi.Role.STATIC, Atspi.Role.TEXT)]
        message = [t for t in texts if t and t not in ("Error", "OK")]
        check(bool(message), "the error box's message can be read: %r" % texts)
        ok = find(box, "OK", {Atspi.Role.PUSH_BUTTON})
        check(ok is not None, "the error box has its OK button")
        if ok is not None:
            press(ok)
            wait_for(lambda: error_box() is None, "the error box to close")
    finally:
        host.terminate()
        host.wait(10)
    if failures:
        sys.exit("%d accessibility check(s) failed" % len(failures))


if __name__ == "__main__":
    main()
