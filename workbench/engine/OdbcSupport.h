// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small RAII and error helpers around the ODBC C interface. Only the Unicode
// (W) entry points are used; SQLWCHAR is 16 bits on both unixODBC and Windows.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "workbench/engine/DatabaseError.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostrel::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16 code units");

// One ODBC handle, freed with its owner.
class Handle {
public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE input); // allocates; throws EDatabaseError
    ~Handle() { Reset(); }
    Handle(Handle&& other) noexcept : type_(other.type_), h_(std::exchange(other.h_, SQLHANDLE{})) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            type_ = other.type_;
            h_ = std::exchange(other.h_, SQLHANDLE{});
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return h_; }
    SQLSMALLINT type() const { return type_; }
    explicit operator bool() const { return h_ != SQL_NULL_HANDLE; }
    void Reset() noexcept;

private:
    SQLSMALLINT type_ = 0;
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};

inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Throws EDatabaseError built from the handle's diagnostic records when rc
// is not a success. what names the failed step ("Statement", "Connect") for
// the rare driver that gives no text.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view what);
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, std::string_view what);

// Every diagnostic record the handle holds now.
std::vector<DiagRecord> Diagnostics(SQLSMALLINT type, SQLHANDLE handle);

// Whether VOSTREL_ODBC_TRACE=1 is in the environment now, or as it was when
// the piece of engine work running on this thread began (below). A loop over
// many calls (the rows of a result) reads it once and hands it to each call.
bool Tracing();

// While alive, Tracing() on this thread answers as the environment did when
// it was made: a statement's dozen calls each asked the environment, whose
// search is a string comparison per variable.
class TracingForWork {
public:
    TracingForWork();
    ~TracingForWork();
    TracingForWork(const TracingForWork&) = delete;
    TracingForWork& operator=(const TracingForWork&) = delete;

private:
    int outer_;
};

// With tracing on, writes the call, its return code and the handle's
// diagnostic records to standard error, for a person chasing a driver's
// behaviour. Returns rc.
SQLRETURN Trace(SQLRETURN rc, std::string_view call, SQLSMALLINT type, SQLHANDLE handle, bool tracing = Tracing());

// Sets an attribute of an environment, connection or statement handle
// (SQLSetEnvAttr, SQLSetConnectAttrW or SQLSetStmtAttrW by the handle's type)
// to an integer or pointer value; traced as every call. A refused attribute
// the work needs throws EDatabaseError with the driver's records; one it can
// do without returns them, never empty (empty when the attribute was set).
enum class Need { Required, Optional };
std::vector<DiagRecord> SetAttribute(SQLSMALLINT type, SQLHANDLE handle, SQLINTEGER attribute, SQLPOINTER value,
                                     std::string_view what, Need need, bool tracing = Tracing());
inline std::vector<DiagRecord> SetAttribute(const Handle& handle, SQLINTEGER attribute, SQLULEN value,
                                            std::string_view what, Need need)
{
    return SetAttribute(handle.type(), handle.get(), attribute, reinterpret_cast<SQLPOINTER>(value), what, need);
}

// Runs a statement. narrow sends the UTF-8 text through the narrow entry
// point as it is (for drivers without Unicode entry points, which the driver
// manager would otherwise hand a lossy narrowing of the UTF-16 text).
SQLRETURN ExecDirect(SQLHSTMT stmt, std::string_view utf8, bool narrow);

// UTF-8 -> null-terminated UTF-16 for an ODBC call, and back.
std::u16string Wide(std::string_view utf8);
inline SQLWCHAR* W(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }
std::string Narrow(const SQLWCHAR* text, std::size_t length);

} // namespace vostrel::odbc
