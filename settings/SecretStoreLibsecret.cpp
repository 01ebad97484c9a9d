// The password in the Secret Service (GNOME Keyring, KWallet, KeePassXC...)
// through libsecret. Every call runs libsecret's asynchronous API on a main
// context of its own and gives up after the time limit: the synchronous
// calls would wait forever for a service that hangs, freezing the start or
// the end of the program.
#include "settings/SecretStore.h"

#include "systools/Exception.h"

#include <libsecret/secret.h>

#include <cstdio>

namespace vostrel {

namespace {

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
void UnrefService(SecretService* s) { g_object_unref(s); }
void UnrefResult(GAsyncResult* r) { g_object_unref(r); }
void UnrefTable(GHashTable* t) { g_hash_table_unref(t); }
void UnrefValue(SecretValue* v) { secret_value_unref(v); }
void FreeItems(GList* l) { g_list_free_full(l, g_object_unref); }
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
    g_error_free(error);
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
    pending->result = G_ASYNC_RESULT(g_object_ref(result));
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
        : context_(g_main_context_new()), cancellable_(g_cancellable_new()),
          deadline_(g_get_monotonic_time() + gint64(timeout.count()) * 1000), timeout_(timeout)
    {
        g_main_context_push_thread_default(context_);
    }

    ~Conversation()
    {
        g_cancellable_cancel(cancellable_);
        for (int i = 0; i < 100 && g_main_context_iteration(context_, FALSE); ++i) {
        }
        g_main_context_pop_thread_default(context_);
        g_object_unref(cancellable_);
        g_main_context_unref(context_);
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
            g_cancellable_cancel(cancellable_);
            if (WaitFor(*pending, g_get_monotonic_time() + 500 * 1000)) {
                g_object_unref(pending->result);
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
            const gint64 left = until - g_get_monotonic_time();
            if (left <= 0)
                return false;
            GSource* timer = g_timeout_source_new(guint(left / 1000 + 1));
            g_source_set_callback(timer, WakeUp, nullptr, nullptr);
            g_source_attach(timer, context_);
            g_main_context_iteration(context_, TRUE);
            g_source_destroy(timer);
            g_source_unref(timer);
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
        secret_service_open(SECRET_TYPE_SERVICE, nullptr,
                            SecretServiceFlags(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), c, cb,
                            data);
    });
    GError* error = nullptr;
    ServicePtr service(secret_service_open_finish(r.get(), &error));
    if (error) {
        const std::string message = error->message ? error->message : "";
        g_error_free(error);
        throw Exception("The Secret Service is not available (" + message + ")");
    }
    if (!service)
        throw Exception("The Secret Service is not available");
    return service;
}

TablePtr AttributesFor(const std::string& settingsPath)
{
    return TablePtr(secret_attributes_build(&kSchema, "settings-file", settingsPath.c_str(), nullptr));
}

// Every entry of this settings file, in all collections, locked ones too.
ItemsPtr Search(Conversation& talk, SecretService* service, const std::string& settingsPath, bool loadSecrets)
{
    TablePtr attributes = AttributesFor(settingsPath);
    const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
    ResultPtr r = talk.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        secret_service_search(service, &kSchema, attributes.get(), flags, c, cb, data);
    });
    GError* error = nullptr;
    ItemsPtr items(secret_service_search_finish(service, r.get(), &error));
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
    GList* collections = secret_service_get_collections(service);
    bool locked = false;
    for (GList* l = collections; l; l = l->next)
        locked = locked || secret_collection_get_locked(static_cast<SecretCollection*>(l->data));
    g_list_free_full(collections, g_object_unref);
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
            if (secret_item_get_locked(item)) {
                locked = true;
                continue;
            }
            ValuePtr value(secret_item_get_secret(item));
            if (!value)
                throw Exception("The Secret Service did not hand over the password");
            gsize length = 0;
            const gchar* bytes = secret_value_get(value.get(), &length);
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
        ValuePtr value(secret_value_new(password.data(), gssize(password.size()), "text/plain"));
        const std::string label = "Vostrel password for " + settingsPath;
        ResultPtr r = talk.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
            secret_service_store(service.get(), &kSchema, attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                 value.get(), c, cb, data);
        });
        GError* error = nullptr;
        const gboolean stored = secret_service_store_finish(service.get(), r.get(), &error);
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
            if (secret_item_get_locked(static_cast<SecretItem*>(l->data)))
                ThrowLocked();
        if (!items)
            ThrowIfAnyCollectionLocked(service.get());
        for (GList* l = items.get(); l; l = l->next) {
            auto* item = static_cast<SecretItem*>(l->data);
            ResultPtr r = talk.Run(
                [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) { secret_item_delete(item, c, cb, data); });
            GError* error = nullptr;
            secret_item_delete_finish(item, r.get(), &error);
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
