#pragma once
// What the programs measuring our side share: the connection as the window
// opens it, and the error report.
#include "BenchSupport.h"

#include "Database.h"

#include <exception>

namespace bench {

// The alias and the credentials, as the window's fields hand them over.
inline void Connect(vostrel::TDatabase& db, const char* dsn)
{
    db.AliasName = dsn;
    if (!User().empty())
        db.Params.SetValue("USER NAME", User());
    if (!Password().empty())
        db.Params.SetValue("PASSWORD", Password());
    db.SetConnected(true);
}

// Runs a program's body; an error ends it with its message and status 1.
template <class Body>
int Guarded(Body&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace bench
