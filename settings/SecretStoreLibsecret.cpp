// SPDX-License-Identifier: GPL-3.0-or-later
// The password in the Secret Service (GNOME Keyring, KWallet, KeePassXC...)
// through libsecret. Every call runs libsecret's asynchronous API on a main
// context of its own and gives up after the time limit: the synchronous
// calls would wait forever for a service that hangs, freezing the start or
// the end of the program.
//
// libsecret, and GIO and GObject under it, are loaded at the first call, not
// with the program: the window asks for the password only once it has been
// painted, and mapping and binding those libraries was a good part of what
// the start did before its first paint.
#include "settings/SecretStore.h"

#include "systools/Exception.h"

#include <libsecret/secret.h>

#include <dlfcn.h>

#include <cstdio>

namespace vostrel {

namespace {

// Every function of libsecret, GIO, GObject and GLib called here.
#define VOSTREL_LIBSECRET_CALLS(X)                                                                                     \
    X(g_cancellable_cancel)                                                                                            \
    X(g_cancellable_new)                                                                                               \
    X(g_error_free)                                                                                                    \
    X(g_get_monotonic_time)                                                                                            \
    X(g_hash_table_unref)                                                                                              \
    X(g_list_free_full)                                                                                                \
    X(g_main_context_iteration)                                                                                        \
    X(g_main_context_new)                                                                                              \
    X(g_main_context_pop_thread_default)                                                                               \
    X(g_main_context_push_thread_default)                                                                              \
    X(g_main_context_unref)                                                                                            \
    X(g_object_ref)                                                                                                    \
    X(g_object_unref)                                                                                                  \
    X(g_source_attach)                                                                                                 \
    X(g_source_destroy)                                                                                                \
    X(g_source_set_callback)                                                                                           \
    X(g_source_unref)                                                                                                  \
    X(g_timeout_source_new)                                                                                            \
    X(secret_attributes_build)                                                                                         \
    X(secret_collection_get_locked)                                                                                    \
    X(secret_item_delete)                                                                                              \
    X(secret_item_delete_finish)                                                                                       \
    X(secret_item_get_locked)                                                                                          \
    X(secret_item_get_secret)                                                                                          \
    X(secret_service_get_collections)                                                                                  \
    X(secret_service_get_type)                                                                                         \
    X(secret_service_open)                                                                                             \
    X(secret_service_open_finish)                                                                                      \
    X(secret_service_search)                                                                                           \
    X(secret_service_search_finish)                                                                                    \
    X(secret_service_store)                                                                                            \
    X(secret_service_store_finish)                                                                                     \
    X(secret_value_get)                                                                                                \
    X(secret_value_new)                                                                                                \
    X(secret_value_unref)

// The functions, each with the type its header declares.
struct Libsecret {
#define VOSTREL_LIBSECRET_MEMBER(name) decltype(&::name) name = nullptr;
    VOSTREL_LIBSECRET_CALLS(VOSTREL_LIBSECRET_MEMBER)
#undef VOSTREL_LIBSECRET_MEMBER
};

// Loads the library the first time it is called, and again after a failure.
// Throws when the library or one of its functions is missing.
const Libsecret& Lib()
{
    static const Libsecret loaded = [] {
        // Never closed: GLib's types, once registered, cannot be unloaded.
        void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            throw Exception(std::string("The Secret Service is not available (") + dlerror() + ")");
        const auto find = [library](const char* name) {
            void* function = dlsym(library, name);
            if (!function)
                throw Exception(std::string("The Secret Service is not available (no ") + name + " in libsecret)");
            return function;
        };
        Libsecret calls;
#define VOSTREL_LIBSECRET_FIND(name) calls.name = reinterpret_cast<decltype(&::name)>(find(#name));
        VOSTREL_LIBSECRET_CALLS(VOSTREL_LIBSECRET_FIND)
#undef VOSTREL_LIBSECRET_FIND
        return calls;
    }();
    return loaded;
}

#undef VOSTREL_LIBSECRET_CALLS

// One entry per settings file, told apart by the file's full path.
const SecretSchema kSchema = [] {
    SecretSchema schema{};
    schema.name = "org.vostrel.Password";
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"settings-file", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}();

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};
void UnrefService(SecretService* s) { Lib().g_object_unref(s); }
void UnrefResult(GAsyncResult* r) { Lib().g_object_unref(r); }
void UnrefTable(GHashTable* t) { Lib().g_hash_table_unref(t); }
void UnrefValue(SecretValue* v) { Lib().secret_value_unref(v); }
void FreeItems(GList* l) { Lib().g_list_free_full(l, Lib().g_object_unref); }
using ServicePtr = std::unique_ptr<SecretService, Deleter<SecretService, UnrefService>>;
using ResultPtr = std::unique_ptr<GAsyncResult, Deleter<GAsyncResult, UnrefResult>>;
using TablePtr = std::unique_ptr<GHashTable, Deleter<GHashTable, UnrefTable>>;
using ValuePtr = std::unique_ptr<SecretValue, Deleter<SecretValue, UnrefValue>>;
using ItemsPtr = std::unique_ptr<GList, Deleter<GList, FreeItems>>;

// Throws the GError's message, when there is one.
void Check(GError* error)
{
    if (!error)
        return;
    std::string message = error->message ? error->message : "The Secret Service failed";
    Lib().g_error_free(error);
    throw Exception(message);
}

// One finished (or abandoned) asynchronous step. Heap-allocated: a step the
// service never ends keeps it for a callback that may still come.
struct Pending {
    bool done = false;
    GAsyncResult* result = nullptr;
};

void OnReady(GObject*, GAsyncResult* result, gpointer data)
{
    auto* pending = static_cast<Pending*>(data);
    pending->result = static_cast<GAsyncResult*>((Lib().g_object_ref)(result));
    pending->done = true;
}

gboolean WakeUp(gpointer) { return G_SOURCE_REMOVE; }

std::string Seconds(std::chrono::milliseconds t)
{
    if (t.count() % 1000 == 0)
        return std::to_string(t.count() / 1000) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(t.count()) / 1000.0);
    return text;
}

// A series of libsecret steps sharing one deadline and one main context,
// which is the thread's default while it lives, so libsecret's callbacks
// arrive only here and only while we wait for them.
class Conversation {
public:
    explicit Conversation(std::chrono::milliseconds timeout)
        : context_(Lib().g_main_context_new()), cancellable_(Lib().g_cancellable_new()),
          deadline_(Lib().g_get_monotonic_time() + gint64(timeout.count()) * 1000), timeout_(timeout)
    {
        Lib().g_main_context_push_thread_default(context_);
    }

    ~Conversation()
    {
        Lib().g_cancellable_cancel(cancellable_);
        for (int i = 0; i < 100 && Lib().g_main_context_iteration(context_, FALSE); ++i) {
        }
        Lib().g_main_context_pop_thread_default(context_);
        Lib().g_object_unref(cancellable_);
        Lib().g_main_context_unref(context_);
    }

    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // Starts a step with start(cancellable, callback, data) and returns its
    // result for the step's _finish function. Throws when the deadline passes.
    template <typename Start>
    ResultPtr Run(Start start)
    {
        auto* pending = new Pending;
        start(cancellable_, OnReady, pending);
        if (!WaitFor(*pending, deadline_)) {
            // Cancelled, the step normally ends at once; one that does not
            // keeps its Pending, so its late callback writes into live memory.
            Lib().g_cancellable_cancel(cancellable_);
            if (WaitFor(*pending, Lib().g_get_monotonic_time() + 500 * 1000)) {
                Lib().g_object_unref(pending->result);
                delete pending;
            }
            throw Exception("The Secret Service did not answer within " + Seconds(timeout_));
        }
        ResultPtr result(pending->result);
        delete pending;
        return result;
    }

private:
    bool WaitFor(const Pending& pending, gint64 until)
    {
        while (!pending.done) {
            const gint64 left = until - Lib().g_get_monotonic_time();
            if (left <= 0)
                return false;
            GSource* timer = Lib().g_timeout_source_new(guint(left / 1000 + 1));
            Lib().g_source_set_callback(timer, WakeUp, nullptr, nullptr);
            Lib().g_source_attach(timer, context_);
            Lib().g_main_context_iteration(context_, TRUE);
            Lib().g_source_destroy(timer);
            Lib().g_source_unref(timer);
        }
        return true;
    }

    GMainContext* context_;
    GCancellable* cancellable_;
    gint64 deadline_;
    std::chrono::milliseconds timeout_;
};

ServicePtr OpenService(Conversation& talk)
{
    ResultPtr r = talk.Run([](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        Lib().secret_service_open(Lib().secret_service_get_type(), nullptr,
                                  SecretServiceFlags(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), c,
                                  cb, data);
    });
    GError* error = nullptr;
    ServicePtr service(Lib().secret_service_open_finish(r.get(), &error));
    if (error) {
        const std::string message = error->message ? error->message : "";
        Lib().g_error_free(error);
        throw Exception("The Secret Service is not available (" + message + ")");
    }
    if (!service)
        throw Exception("The Secret Service is not available");
    return service;
}

TablePtr AttributesFor(const std::string& settingsPath)
{
    return TablePtr(Lib().secret_attributes_build(&kSchema, "settings-file", settingsPath.c_str(), nullptr));
}

// Every entry of this settings file, in all collections, locked ones too.
ItemsPtr Search(Conversation& talk, SecretService* service, const std::string& settingsPath, bool loadSecrets)
{
    TablePtr attributes = AttributesFor(settingsPath);
    const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
    ResultPtr r = talk.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        Lib().secret_service_search(service, &kSchema, attributes.get(), flags, c, cb, data);
    });
    GError* error = nullptr;
    ItemsPtr items(Lib().secret_service_search_finish(service, r.get(), &error));
    Check(error);
    return items;
}

[[noreturn]] void ThrowLocked()
{
    // Asking to unlock would need a prompt, which may never be answered.
    throw Exception("The keyring that holds the password is locked");
}

// Some services show nothing of a locked collection, so when the search
// finds no entry, a locked collection means "cannot tell", never "none".
void ThrowIfAnyCollectionLocked(SecretService* service)
{
    GList* collections = Lib().secret_service_get_collections(service);
    bool locked = false;
    for (GList* l = collections; l; l = l->next)
        locked = locked || Lib().secret_collection_get_locked(static_cast<SecretCollection*>(l->data));
    Lib().g_list_free_full(collections, Lib().g_object_unref);
    if (locked)
        ThrowLocked();
}

class LibsecretStore final : public SecretStore {
public:
    explicit LibsecretStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

    std::optional<std::string> Read(const std::string& settingsPath) override
    {
        Conversation talk(timeout_);
        ServicePtr service = OpenService(talk);
        ItemsPtr items = Search(talk, service.get(), settingsPath, true);
        bool locked = false;
        for (GList* l = items.get(); l; l = l->next) {
            auto* item = static_cast<SecretItem*>(l->data);
            if (Lib().secret_item_get_locked(item)) {
                locked = true;
                continue;
            }
            ValuePtr value(Lib().secret_item_get_secret(item));
            if (!value)
                throw Exception("The Secret Service did not hand over the password");
            gsize length = 0;
            const gchar* bytes = Lib().secret_value_get(value.get(), &length);
            return std::string(bytes, length);
        }
        if (locked)
            ThrowLocked();
        ThrowIfAnyCollectionLocked(service.get());
        return std::nullopt;
    }

    void Store(const std::string& settingsPath, const std::string& password) override
    {
        Conversation talk(timeout_);
        ServicePtr service = OpenService(talk);
        TablePtr attributes = AttributesFor(settingsPath);
        ValuePtr value(Lib().secret_value_new(password.data(), gssize(password.size()), "text/plain"));
        const std::string label = "Vostrel password for " + settingsPath;
        ResultPtr r = talk.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
            Lib().secret_service_store(service.get(), &kSchema, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                       label.c_str(), value.get(), c, cb, data);
        });
        GError* error = nullptr;
        const gboolean stored = Lib().secret_service_store_finish(service.get(), r.get(), &error);
        Check(error);
        if (!stored)
            throw Exception("The Secret Service did not store the password");
    }

    void Delete(const std::string& settingsPath) override
    {
        Conversation talk(timeout_);
        ServicePtr service = OpenService(talk);
        ItemsPtr items = Search(talk, service.get(), settingsPath, false);
        // A locked entry left behind would come back once unlocked.
        for (GList* l = items.get(); l; l = l->next)
            if (Lib().secret_item_get_locked(static_cast<SecretItem*>(l->data)))
                ThrowLocked();
        if (!items)
            ThrowIfAnyCollectionLocked(service.get());
        for (GList* l = items.get(); l; l = l->next) {
            auto* item = static_cast<SecretItem*>(l->data);
            ResultPtr r = talk.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
                Lib().secret_item_delete(item, c, cb, data);
            });
            GError* error = nullptr;
            Lib().secret_item_delete_finish(item, r.get(), &error);
            Check(error);
        }
    }

private:
    std::chrono::milliseconds timeout_;
};

} // namespace

std::unique_ptr<SecretStore> MakeSystemSecretStore(std::chrono::milliseconds timeout)
{
    return std::make_unique<LibsecretStore>(timeout);
}

} // namespace vostrel
