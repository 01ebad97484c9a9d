// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/OdbcSupport.h"

#include "systools/Utf.h"
#include "workbench/engine/DatabaseError.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vostrel::odbc {

// A statement is allocated from a connection, every other type from an environment or from
// nothing. When allocation fails there is no new handle to ask, so the trace and the error read
// their records from the input handle, under inputType.
Handle::Handle(SQLSMALLINT type, SQLHANDLE input) : type_(type)
{
    const SQLSMALLINT inputType = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
    SQLRETURN rc = Trace(SQLAllocHandle(type, input, &h_), "SQLAllocHandle", inputType, input);
    if (!Succeeded(rc)) {
        h_ = SQL_NULL_HANDLE;
        // An environment is allocated from a null input, which holds no records to read, so its
        // failure is thrown with a fixed text and an empty record list.
        if (input != SQL_NULL_HANDLE)
            Fail(inputType, input, "Allocating an ODBC handle");
        throw EDatabaseError("Allocating an ODBC handle failed", {});
    }
}

// Setting h_ to null makes a second call do nothing, so the destructor may follow an explicit
// Reset. The trace gets a null handle because a freed one can no longer be asked for records.
void Handle::Reset() noexcept
{
    if (h_ != SQL_NULL_HANDLE) {
        Trace(SQLFreeHandle(type_, h_), "SQLFreeHandle", 0, SQL_NULL_HANDLE);
        h_ = SQL_NULL_HANDLE;
    }
}

std::u16string Wide(std::string_view utf8) { return Utf8ToUtf16(utf8); }

SQLRETURN ExecDirect(SQLHSTMT stmt, std::string_view utf8, bool narrow)
{
    if (narrow) {
        std::string text(utf8); // null-terminated for the empty case
        return SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()),
                             text.empty() ? SQL_NTS : SQLINTEGER(text.size()));
    }
    // A zero length is not a valid argument; an empty text is still sent, as typed.
    std::u16string text = Wide(utf8);
    // The length counts UTF-16 code units here but bytes in the narrow call: "é" is 1 here and 2
    // there.
    return SQLExecDirectW(stmt, W(text), text.empty() ? SQL_NTS : SQLINTEGER(text.size()));
}

std::string Narrow(const SQLWCHAR* text, std::size_t length)
{
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

// Records are numbered from 1 and read until the driver manager has no more; a null handle gives
// an empty list. Reading does not use the records up, so Trace and then Fail can both read them,
// but another ODBC call on the same handle in between may replace them.
std::vector<DiagRecord> Diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::vector<DiagRecord> records;
    for (SQLSMALLINT i = 1; handle != SQL_NULL_HANDLE; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::u16string text(1024, u'\0');
        SQLSMALLINT textLength = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, W(text), SQLSMALLINT(text.size()), &textLength);
        // textLength leaves out the terminator, so 1024 units hold a message of at most 1023. One
        // of 1500 is reported as cut, and the same record is read again into 1501 units.
        if (rc == SQL_SUCCESS_WITH_INFO && textLength >= SQLSMALLINT(text.size())) {
            text.assign(std::size_t(textLength) + 1, u'\0');
            rc = SQLGetDiagRecW(type, handle, i, state, &native, W(text), SQLSMALLINT(text.size()), &textLength);
        }
        if (!Succeeded(rc))
            break;
        // The reported length may exceed what was written, so it is capped at the buffer's size.
        text.resize(std::min<std::size_t>(std::size_t(textLength), text.size()));
        std::size_t stateLength = 0;
        while (stateLength < 5 && state[stateLength] != 0)
            ++stateLength;
        DiagRecord record{Narrow(state, stateLength), native, Utf16ToUtf8(text)};
        // Fail puts its own line break between messages, so a driver's trailing ones would leave
        // blank lines.
        while (!record.message.empty() && (record.message.back() == '\n' || record.message.back() == '\r'))
            record.message.pop_back();
        records.push_back(std::move(record));
    }
    return records;
}

// Joins the non-empty messages, one per line. If none has text, what and the first SQLSTATE stand
// in: "Connect" with state 08001 gives "Connect failed (SQLSTATE 08001)". The records travel on in
// the exception.
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, std::string_view what)
{
    std::vector<DiagRecord> records = Diagnostics(type, handle);
    std::string message;
    for (const DiagRecord& record : records) {
        if (!record.message.empty()) {
            if (!message.empty())
                message += '\n';
            message += record.message;
        }
    }
    if (message.empty()) {
        message = std::string(what) + " failed";
        if (!records.empty() && !records.front().sqlState.empty())
            message += " (SQLSTATE " + records.front().sqlState + ")";
    }
    throw EDatabaseError(message, std::move(records));
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view what)
{
    Trace(rc, what, type, handle);
    if (!Succeeded(rc))
        Fail(type, handle, what);
}

namespace {
// -1: not held; else the setting held for the work running on this thread.
thread_local int tHeldTracing = -1;

bool TracingInEnvironment()
{
    const char* trace = std::getenv("VOSTREL_ODBC_TRACE");
    return trace && std::string_view(trace) == "1";
}
} // namespace

bool Tracing() { return tHeldTracing >= 0 ? tHeldTracing == 1 : TracingInEnvironment(); }

// Keeps the setting found in outer_ and puts it back at the end, so these objects may nest. They
// must end on the thread that made them, in reverse order, or a stale setting stays held.
TracingForWork::TracingForWork() : outer_(tHeldTracing) { tHeldTracing = TracingInEnvironment() ? 1 : 0; }

TracingForWork::~TracingForWork() { tHeldTracing = outer_; }

namespace {

std::string ReturnCodeName(SQLRETURN rc)
{
    switch (rc) {
    case SQL_SUCCESS:
        return "SQL_SUCCESS";
    case SQL_SUCCESS_WITH_INFO:
        return "SQL_SUCCESS_WITH_INFO";
    case SQL_ERROR:
        return "SQL_ERROR";
    case SQL_INVALID_HANDLE:
        return "SQL_INVALID_HANDLE";
    case SQL_NO_DATA:
        return "SQL_NO_DATA";
    case SQL_NEED_DATA:
        return "SQL_NEED_DATA";
    case SQL_STILL_EXECUTING:
        return "SQL_STILL_EXECUTING";
    }
    return std::to_string(rc);
}

} // namespace

SQLRETURN Trace(SQLRETURN rc, std::string_view call, SQLSMALLINT type, SQLHANDLE handle, bool tracing)
{
    if (!tracing)
        return rc;
    // One write per call, so that the lines of two engine threads do not interleave.
    std::string text = "ODBC " + std::string(call) + ": " + ReturnCodeName(rc) + "\n";
    // These three codes come without records worth reading; for the rest, including
    // SQL_SUCCESS_WITH_INFO, the handle is asked.
    if (rc != SQL_SUCCESS && rc != SQL_INVALID_HANDLE && rc != SQL_NO_DATA) {
        for (const DiagRecord& record : Diagnostics(type, handle))
            text += "  [" + record.sqlState + "] " + std::to_string(record.nativeError) + " " + record.message + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    return rc;
}

std::vector<DiagRecord> SetAttribute(SQLSMALLINT type, SQLHANDLE handle, SQLINTEGER attribute, SQLPOINTER value,
                                     std::string_view what, Need need, bool tracing)
{
    SQLRETURN rc = SQL_ERROR;
    std::string_view function;
    switch (type) {
    case SQL_HANDLE_ENV:
        rc = SQLSetEnvAttr(handle, attribute, value, 0);
        function = "SQLSetEnvAttr";
        break;
    case SQL_HANDLE_DBC:
        rc = SQLSetConnectAttrW(handle, attribute, value, 0);
        function = "SQLSetConnectAttr";
        break;
    default:
        rc = SQLSetStmtAttrW(handle, attribute, value, 0);
        function = "SQLSetStmtAttr";
    }
    // The usual case returns before the call's text is built, which only a trace or a failure
    // needs.
    if (rc == SQL_SUCCESS && !tracing)
        return {};
    std::string call;
    call.reserve(function.size() + what.size() + 2);
    call.append(function).append(1, '(').append(what).append(1, ')');
    Trace(rc, call, type, handle, tracing);
    // SQL_SUCCESS_WITH_INFO counts as set: its records show up in the trace alone, since a
    // non-empty result tells the caller of a refusal.
    if (Succeeded(rc))
        return {};
    if (need == Need::Required)
        Fail(type, handle, call);
    std::vector<DiagRecord> records = Diagnostics(type, handle);
    if (records.empty()) // a refusal without a word is still a refusal
        records.push_back(DiagRecord{"", 0, call + " failed"});
    return records;
}

} // namespace vostrel::odbc
