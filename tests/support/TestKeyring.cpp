// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestKeyring.h"

#include <libsecret/secret.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vostrel::test {

namespace {

// Drives the session's Secret Service over D-Bus, so that tests can lock it, freeze it and read a
// stored password back. Bus calls go through CallBus, which keeps one connection and turns a D-Bus
// error into an exception. LockedKeyring and FrozenKeyring change the service when constructed and
// restore it when destroyed, so their scope bounds the condition. LookUpDirectly goes through
// libsecret instead, with a schema of its own.
constexpr const char* kLogin = "/org/freedesktop/secrets/collection/login";

GVariant* CallBus(const char* name, const char* path, const char* interface, const char* method, GVariant* args)
{
    // One connection for the whole test: a Secret Service session belongs
    // to the connection that opened it.
    static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        throw std::runtime_error("no session bus");
    GError* error = nullptr;
    // The call takes over the floating args, so callers release only the reply they get back.
    // NO_AUTO_START makes a service that is not running an error instead of launching it, and the
    // wait ends after 5000 ms.
    GVariant* reply = g_dbus_connection_call_sync(bus, name, path, interface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &error);
    if (!reply) {
        // Copied first, since g_error_free releases the text.
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
    return reply;
}

GVariant* CallSecrets(const char* interface, const char* method, GVariant* args)
{
    return CallBus("org.freedesktop.secrets", "/org/freedesktop/secrets", interface, method, args);
}

} // namespace

bool InTestKeyring()
{
    const char* flag = std::getenv("VOSTREL_TEST_KEYRING");
    return flag && std::string(flag) == "1";
}

LockedKeyring::LockedKeyring()
{
    const char* paths[] = {kLogin};
    g_variant_unref(
        CallSecrets("org.freedesktop.Secret.Service", "Lock", g_variant_new("(@ao)", g_variant_new_objv(paths, 1))));
}

LockedKeyring::~LockedKeyring()
{
    // Unlocking through the Secret Service API would need a prompt; the
    // daemon's own interface takes the password directly, in a "plain"
    // session on the same connection.
    try {
        GVariant* opened = CallSecrets("org.freedesktop.Secret.Service", "OpenSession",
                                       g_variant_new("(sv)", "plain", g_variant_new_string("")));
        GVariant* output = nullptr;
        const gchar* session = nullptr;
        // "v" hands out a reference that is released below, but "&o" points into opened, so opened
        // must stay alive until session has been used.
        g_variant_get(opened, "(v&o)", &output, &session);
        const char* password = std::getenv("VOSTREL_TEST_KEYRING_PASSWORD");
        // Session path, parameters, value and content type. A "plain" session does not encrypt, so
        // the password's bytes go in as they are.
        GVariant* secret = g_variant_new(
            "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, std::strlen(password), 1), "text/plain");
        g_variant_unref(CallSecrets("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                                    "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", kLogin, secret)));
        g_variant_unref(output);
        g_variant_unref(opened);
    } catch (const std::exception& e) {
        // Reported as a test failure, because an exception leaving a destructor would end the
        // program.
        ADD_FAILURE() << "could not unlock the test keyring again: " << e.what();
    }
}

FrozenKeyring::FrozenKeyring()
{
    // The bus itself knows which process owns the service's name.
    GVariant* reply = CallBus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"));
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    pid_ = pid_t(pid);
    // A process cannot catch or ignore SIGSTOP. The check on pid_ matters because kill with 0 or a
    // negative number signals whole groups of processes.
    if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0)
        throw std::runtime_error("cannot stop the Secret Service");
}

FrozenKeyring::~FrozenKeyring() { kill(pid_, SIGCONT); }

std::string LookUpDirectly(const std::string& settingsPath)
{
    static const SecretSchema schema = [] {
        // Zeroed first: the attribute list ends at the first entry without a name.
        SecretSchema s{};
        s.name = "org.vostrel.Password";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"settings-file", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    GError* error = nullptr;
    // The closing nullptr ends the list of attribute names and values.
    gchar* password =
        secret_password_lookup_sync(&schema, nullptr, &error, "settings-file", settingsPath.c_str(), nullptr);
    if (error) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
    // No match is a null password without an error, and it comes back as an empty string.
    std::string result = password ? password : "";
    secret_password_free(password);
    return result;
}

} // namespace vostrel::test
