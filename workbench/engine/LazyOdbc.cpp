// unixODBC's driver manager (libodbc) and installer library (libodbcinst),
// loaded at the first ODBC call instead of with the program: the window's
// first paint makes none, and mapping and binding them (and libltdl under
// them) came before it. Each function the program calls is defined here, as
// the driver manager's headers declare it, and hands its arguments to the
// library's own. Not on Windows, where the program links odbc32.
#include "systools/Exception.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <dlfcn.h>

#include <string>

namespace vostrel {
namespace {

// Global, as linking made them: a driver may look for the driver manager's
// functions in the process without linking it.
void* Open(const char* file)
{
    // RTLD_NOW binds the library's functions here, so that an unresolved one fails in this call,
    // where it can be reported, and not in the middle of later work.
    void* library = dlopen(file, RTLD_NOW | RTLD_GLOBAL);
    // dlerror() gives the text of the latest failure, so it is read before any other dl call is
    // made.
    if (!library)
        throw Exception(std::string("The ODBC driver manager cannot be loaded (") + dlerror() + ")");
    // The handle is not closed again: the function pointers kept below point into the library for
    // the rest of the run.
    return library;
}

void* DriverManager()
{
    // Threads arriving together open the library once, the others waiting for the first. When Open
    // throws, the static stays unset and the next call tries again.
    static void* const library = Open("libodbc.so.2");
    return library;
}

void* Installer()
{
    // A static of its own, so that listing drivers or reading a profile entry does not open
    // libodbc.so.2 here.
    static void* const library = Open("libodbcinst.so.2");
    return library;
}

// Function is the pointer type taken from the declaration of the function looked up. dlsym knows
// only the name, so a declaration that differs from the library's own would go unnoticed until the
// call.
template <typename Function>
Function Find(void* library, const char* name)
{
    // The search goes through the library's handle, not the whole process: the program itself
    // defines functions of these names, and a global search could find the forwarder, which would
    // then call itself without end.
    void* function = dlsym(library, name);
    // The exception leaves the forwarder's static unset, which is what makes its next call look
    // the name up again.
    if (!function)
        throw Exception(std::string("The ODBC driver manager has no ") + name);
    // C++ leaves the conversion from an object pointer to a function pointer to the platform;
    // POSIX systems with dlsym support it.
    return reinterpret_cast<Function>(function);
}

} // namespace
} // namespace vostrel

// The library's function of the same name, looked up once (again after a
// failure), called with the arguments.
#define VOSTREL_ODBC_FORWARD(library, name, ...)                                                                       \
    static const auto real = vostrel::Find<decltype(&::name)>(vostrel::library(), #name);                              \
    return real(__VA_ARGS__)

extern "C" {

// A program's ODBC work starts with an environment handle, so the driver manager is normally
// loaded here. A failure to load it leaves as a C++ exception, not as SQL_ERROR, and there is no
// diagnostic record to read for it.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandle)
{
    // Each forwarder has its own static pointer, so the lookup is paid once per function; later
    // calls cost a check and an indirect call. The macro expands to two statements and has to
    // stand alone in the body.
    VOSTREL_ODBC_FORWARD(DriverManager, SQLAllocHandle, HandleType, InputHandle, OutputHandle);
}

// Only addresses pass through here. The library writes to them during later fetches, so the
// buffers must outlive the binding.
SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLBindCol, StatementHandle, ColumnNumber, TargetType, TargetValue,
                         BufferLength, StrLen_or_Ind);
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle)
{
    // This may run while another thread is inside a driver call. The static's guard is held only
    // during the lookup, not during the library's function, so a long SQLFetch or SQLExecDirectW
    // does not hold the cancel up at this layer.
    VOSTREL_ODBC_FORWARD(DriverManager, SQLCancel, StatementHandle);
}

// cbCharAttrMax counts bytes, whereas cbColNameMax of SQLDescribeColW counts characters; the
// lengths are passed on unconverted.
SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT hstmt, SQLUSMALLINT iCol, SQLUSMALLINT iField, SQLPOINTER pCharAttr,
                                   SQLSMALLINT cbCharAttrMax, SQLSMALLINT* pcbCharAttr, SQLLEN* pNumAttr)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLColAttributeW, hstmt, iCol, iField, pCharAttr, cbCharAttrMax, pcbCharAttr,
                         pNumAttr);
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                              SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLWCHAR* szTableName,
                              SQLSMALLINT cbTableName, SQLWCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    // A null name and an empty one mean different things to a catalog function, so neither is
    // replaced by the other.
    VOSTREL_ODBC_FORWARD(DriverManager, SQLColumnsW, hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName,
                         szTableName, cbTableName, szColumnName, cbColumnName);
}

// The driver manager loads the driver during the connect. By then libodbc is in the global scope,
// because this forwarder opens it before it calls.
SQLRETURN SQL_API SQLConnectW(SQLHDBC hdbc, SQLWCHAR* szDSN, SQLSMALLINT cbDSN, SQLWCHAR* szUID, SQLSMALLINT cbUID,
                              SQLWCHAR* szAuthStr, SQLSMALLINT cbAuthStr)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLConnectW, hdbc, szDSN, cbDSN, szUID, cbUID, szAuthStr, cbAuthStr);
}

// The place in the list is kept with the environment handle, not here: fDirection alone says
// whether to start over or go on.
SQLRETURN SQL_API SQLDataSourcesW(SQLHENV henv, SQLUSMALLINT fDirection, SQLWCHAR* szDSN, SQLSMALLINT cbDSNMax,
                                  SQLSMALLINT* pcbDSN, SQLWCHAR* szDescription, SQLSMALLINT cbDescriptionMax,
                                  SQLSMALLINT* pcbDescription)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLDataSourcesW, henv, fDirection, szDSN, cbDSNMax, pcbDSN, szDescription,
                         cbDescriptionMax, pcbDescription);
}

// This and the wide form are separate symbols in the library, each looked up under its own name;
// they differ in the character type of the column name.
SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLCHAR* ColumnName,
                                 SQLSMALLINT BufferLength, SQLSMALLINT* NameLength, SQLSMALLINT* DataType,
                                 SQLULEN* ColumnSize, SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLDescribeCol, StatementHandle, ColumnNumber, ColumnName, BufferLength,
                         NameLength, DataType, ColumnSize, DecimalDigits, Nullable);
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLWCHAR* szColName, SQLSMALLINT cbColNameMax,
                                  SQLSMALLINT* pcbColName, SQLSMALLINT* pfSqlType, SQLULEN* pcbColDef,
                                  SQLSMALLINT* pibScale, SQLSMALLINT* pfNullable)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLDescribeColW, hstmt, icol, szColName, cbColNameMax, pcbColName, pfSqlType,
                         pcbColDef, pibScale, pfNullable);
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLDisconnect, ConnectionHandle);
}

// The completed connection string goes straight into the caller's buffer; a cut is visible only by
// comparing pcbConnStrOut with cbConnStrOutMax.
SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC hdbc, SQLHWND hwnd, SQLWCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn,
                                    SQLWCHAR* szConnStrOut, SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut,
                                    SQLUSMALLINT fDriverCompletion)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLDriverConnectW, hdbc, hwnd, szConnStrIn, cbConnStrIn, szConnStrOut,
                         cbConnStrOutMax, pcbConnStrOut, fDriverCompletion);
}

// The text is in SQLCHAR and is not converted here; wide text has to go to SQLExecDirectW.
SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLExecDirect, StatementHandle, StatementText, TextLength);
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT hstmt, SQLWCHAR* szSqlStr, SQLINTEGER cbSqlStr)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLExecDirectW, hstmt, szSqlStr, cbSqlStr);
}

// Called over and over while a result is read, so the static pointer matters here: no fetch after
// the first searches by name.
SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle) { VOSTREL_ODBC_FORWARD(DriverManager, SQLFetch, StatementHandle); }

// The handle must come from the same library that allocated it, which holds because both
// forwarders go through DriverManager().
SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLFreeHandle, HandleType, Handle);
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLFreeStmt, StatementHandle, Option);
}

// Repeated calls for one column may return a long value piece by piece. That position belongs to
// the statement, so the forwarder must make exactly one library call for each of its own.
SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLGetData, StatementHandle, ColumnNumber, TargetType, TargetValue,
                         BufferLength, StrLen_or_Ind);
}

// Another ODBC call on the same handle would clear its records. The lookup makes none, so even the
// first use of this function finds the error intact.
SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT fHandleType, SQLHANDLE handle, SQLSMALLINT iRecord, SQLWCHAR* szSqlState,
                                 SQLINTEGER* pfNativeError, SQLWCHAR* szErrorMsg, SQLSMALLINT cbErrorMsgMax,
                                 SQLSMALLINT* pcbErrorMsg)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLGetDiagRecW, fHandleType, handle, iRecord, szSqlState, pfNativeError,
                         szErrorMsg, cbErrorMsgMax, pcbErrorMsg);
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC hdbc, SQLUSMALLINT fInfoType, SQLPOINTER rgbInfoValue, SQLSMALLINT cbInfoValueMax,
                              SQLSMALLINT* pcbInfoValue)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLGetInfoW, hdbc, fInfoType, rgbInfoValue, cbInfoValueMax, pcbInfoValue);
}

// The result is a BOOL, where nonzero is success, unlike an SQLRETURN, where SQL_SUCCESS is 0.
BOOL INSTAPI SQLGetInstalledDrivers(LPSTR lpszBuf, WORD cbBufMax, WORD* pcbBufOut)
{
    VOSTREL_ODBC_FORWARD(Installer, SQLGetInstalledDrivers, lpszBuf, cbBufMax, pcbBufOut);
}

// Returns a length, not a status, so it cannot be tested like the SQLRETURN functions.
int INSTAPI SQLGetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszRetBuffer,
                                       int cbRetBuffer, LPCSTR lpszFilename)
{
    VOSTREL_ODBC_FORWARD(Installer, SQLGetPrivateProfileString, lpszSection, lpszEntry, lpszDefault, lpszRetBuffer,
                         cbRetBuffer, lpszFilename);
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT hstmt, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValueMax,
                                  SQLINTEGER* pcbValue)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLGetStmtAttrW, hstmt, fAttribute, rgbValue, cbValueMax, pcbValue);
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCount)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLNumResultCols, StatementHandle, ColumnCount);
}

// Depending on the attribute, rgbValue is a pointer or an integer cast to one, so it must not be
// dereferenced here.
SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC hdbc, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValue)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLSetConnectAttrW, hdbc, fAttribute, rgbValue, cbValue);
}

// The ODBC version has to be set through this before a connection is allocated from the
// environment; the order is left to the caller.
SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                SQLINTEGER StringLength)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLSetEnvAttr, EnvironmentHandle, Attribute, Value, StringLength);
}

// SQLSETPOSIROW varies in width with the platform; taking the type from the header keeps the call
// in step with it.
SQLRETURN SQL_API SQLSetPos(SQLHSTMT hstmt, SQLSETPOSIROW irow, SQLUSMALLINT fOption, SQLUSMALLINT fLock)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLSetPos, hstmt, irow, fOption, fLock);
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT hstmt, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValueMax)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLSetStmtAttrW, hstmt, fAttribute, rgbValue, cbValueMax);
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName, SQLWCHAR* szSchemaName,
                             SQLSMALLINT cbSchemaName, SQLWCHAR* szTableName, SQLSMALLINT cbTableName,
                             SQLWCHAR* szTableType, SQLSMALLINT cbTableType)
{
    VOSTREL_ODBC_FORWARD(DriverManager, SQLTablesW, hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName,
                         szTableName, cbTableName, szTableType, cbTableType);
}
// The installer library's own data source files, as DataSources.cpp declares them.
int _odbcinst_UserINI(char* fileName, int verify)
{
    // The signature is repeated by hand in two places. C linkage puts no parameter types into the
    // name, so a change to only one of them would still link.
    VOSTREL_ODBC_FORWARD(Installer, _odbcinst_UserINI, fileName, verify);
}

// Goes to the installer library as well; libodbc is not asked for it.
int _odbcinst_SystemINI(char* fileName, int verify)
{
    VOSTREL_ODBC_FORWARD(Installer, _odbcinst_SystemINI, fileName, verify);
}

} // extern "C"
