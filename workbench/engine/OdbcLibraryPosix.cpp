// SPDX-License-Identifier: GPL-3.0-or-later
// The driver manager (unixODBC's libodbc) and its installer library, loaded
// at the first ODBC call rather than with the program: the window starts
// closed and shows its first frame without them, and the three libraries
// were a few hundred microseconds of a start that a plain Qt program makes
// in sixteen milliseconds. Every function that unixODBC's headers declare is
// defined here with the header's own declaration (tools/odbc-forwarders.py
// writes them) and hands its arguments to the library's, found at its first
// call. The Windows program links odbc32 as it is.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <odbcinst.h>

#include "systools/SharedLibrary.h"

// The files the installer library reads, as DataSources.cpp declares them.
extern "C" int _odbcinst_UserINI(char* fileName, int verify);
// Both declarations give the functions C linkage. Their definitions at the end of the file don't
// repeat extern "C" and take it from here, so the symbols keep their plain names and other units
// that declare them this way link to the forwarders. The parameter lists must stay the same in
// both places: with a different list the definition would be a separate C++ overload, and taking
// ::name's address in VOSTREL_FORWARD would be ambiguous.
extern "C" int _odbcinst_SystemINI(char* fileName, int verify);

namespace {

// The libraries, loaded at their first use and kept for the process.
void* DriverManager()
{
    // A static local is initialised once, when control first gets here, and the language makes
    // other threads that arrive meanwhile wait for the result. Whatever OpenSharedLibrary returns
    // is then kept, so a null result would not be tried again, while an exception would leave the
    // static unset and the next call would load anew. Nothing that runs during the load may call
    // back into this function, since re-entering an initialisation in progress is undefined.
    static void* const library = vostrel::OpenSharedLibrary(VOSTREL_ODBC_SONAME, "the ODBC driver manager");
    return library;
}

// The installer has a function and a static of its own, so asking for it does not open the driver
// manager through DriverManager(), nor the other way round. A caller that only needs the
// configuration files pays for one load here, not two.
void* Installer()
{
    // The pointer itself is const, so after the first load no code can replace the handle under
    // the forwarders that have already looked up their functions in it. No matching close exists:
    // the addresses held in the forwarders' statics would dangle after one.
    static void* const library = vostrel::OpenSharedLibrary(VOSTREL_ODBCINST_SONAME, "the ODBC installer library");
    return library;
}

// Function cannot be deduced from the arguments, so the caller names it, and the macro does so
// with decltype of the declared function. The library comes as a function to call rather than as a
// handle, so that nothing is opened until a forwarder really needs its address.
template <typename Function>
Function Resolve(void* (*library)(), const char* name)
{
    // The name is looked up through the handle of the opened library. That matters because the
    // program defines functions of the very same names: a lookup across the whole process could
    // find the forwarder itself, which would then call itself without end. The cast is unchecked,
    // so a header whose declaration differs from the installed library's would go unnoticed here
    // and show up only as wrong arguments in the call.
    return reinterpret_cast<Function>(vostrel::SharedLibraryFunction(library(), "the ODBC library", name));
}

} // namespace

// The library's function of that name, found at its first call.
#define VOSTREL_FORWARD(library, name)                                                                                 \
    static const auto real = Resolve<decltype(&::name)>(library, #name);                                               \
    return real

// Written by tools/odbc-forwarders.py from the headers' declarations: not to be edited by hand.

SQLRETURN SQL_API SQLAllocConnect(SQLHENV EnvironmentHandle, SQLHDBC* ConnectionHandle)
{
    // The macro turns this line into two statements: the static real, set from Resolve with the
    // text "SQLAllocConnect", and then return real(EnvironmentHandle, ConnectionHandle). On the
    // first call that runs Resolve, DriverManager() and the lookup; on later calls just the check
    // that real is set and a call through the pointer. As it declares a variable, the macro can
    // stand once in a scope and cannot be the body of an if without braces.
    VOSTREL_FORWARD(DriverManager, SQLAllocConnect)(EnvironmentHandle, ConnectionHandle);
}

// An environment has no parent handle, so there is just the place for the result. As connections
// and statements are made below an environment, a call that allocates one is where the cost of
// loading the driver manager naturally falls.
SQLRETURN SQL_API SQLAllocEnv(SQLHENV* EnvironmentHandle)
{
    VOSTREL_FORWARD(DriverManager, SQLAllocEnv)(EnvironmentHandle);
}

// HandleType decides what InputHandle must be: the null handle for an environment, an environment
// for a connection, a connection for a statement or descriptor. The handles are opaque values of
// the loaded library and pass through untouched. They may be given to the other forwarders because
// each of those finds its function in the one library that DriverManager() holds.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandle)
{
    VOSTREL_FORWARD(DriverManager, SQLAllocHandle)(HandleType, InputHandle, OutputHandle);
}

// Since the lookup waits for the first call, a name that the installed library does not export
// makes no difference to the program's start or to the other forwarders. It would matter only when
// this function is called.
SQLRETURN SQL_API SQLAllocHandleStd(SQLSMALLINT fHandleType, SQLHANDLE hInput, SQLHANDLE* phOutput)
{
    VOSTREL_FORWARD(DriverManager, SQLAllocHandleStd)(fHandleType, hInput, phOutput);
}

SQLRETURN SQL_API SQLAllocStmt(SQLHDBC ConnectionHandle, SQLHSTMT* StatementHandle)
{
    // Each forwarder has a real of its own. If SQLAllocEnv and SQLAllocConnect have already run,
    // the library is open and the first call here costs one lookup by name, without another load.
    VOSTREL_FORWARD(DriverManager, SQLAllocStmt)(ConnectionHandle, StatementHandle);
}

// The library keeps TargetValue and StrLen_or_Ind and writes through them at later fetches. The
// forwarder copies nothing, so both must stay valid after this call returns, until the column is
// unbound or bound anew.
SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind)
{
    // The macro ends in "return real" without a semicolon, so the argument list on the next line
    // continues the same statement. A semicolon at the end of the macro would return the pointer
    // itself instead of calling it, and the file would not compile.
    VOSTREL_FORWARD(DriverManager, SQLBindCol)
    (StatementHandle, ColumnNumber, TargetType, TargetValue, BufferLength, StrLen_or_Ind);
}

// There are eight arguments here and ten in SQLBindParameter, which adds the direction of the
// parameter (fParamType) and the size of its buffer (cbValueMax). The two type arguments come one
// after the other and are both SQLSMALLINT, so the compiler would not notice them being swapped.
SQLRETURN SQL_API SQLBindParam(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber, SQLSMALLINT ValueType,
                               SQLSMALLINT ParameterType, SQLULEN LengthPrecision, SQLSMALLINT ParameterScale,
                               SQLPOINTER ParameterValue, SQLLEN* StrLen_or_Ind)
{
    VOSTREL_FORWARD(DriverManager, SQLBindParam)
    (StatementHandle, ParameterNumber, ValueType, ParameterType, LengthPrecision, ParameterScale, ParameterValue,
     StrLen_or_Ind);
}

// The value behind rgbValue and the length behind pcbValue are read when the statement is
// executed, not now. A caller may therefore bind once and change the buffers between executions,
// but may not let them go out of scope before the last one.
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT hstmt, SQLUSMALLINT ipar, SQLSMALLINT fParamType, SQLSMALLINT fCType,
                                   SQLSMALLINT fSqlType, SQLULEN cbColDef, SQLSMALLINT ibScale, SQLPOINTER rgbValue,
                                   SQLLEN cbValueMax, SQLLEN* pcbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLBindParameter)
    (hstmt, ipar, fParamType, fCType, fSqlType, cbColDef, ibScale, rgbValue, cbValueMax, pcbValue);
}

// A browse is a conversation: the caller repeats the call with more of the connection string as
// long as the result is SQL_NEED_DATA. The state between the rounds belongs to the connection
// handle in the library, and the forwarder only returns each result code as it comes.
SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC hdbc, SQLCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn, SQLCHAR* szConnStrOut,
                                   SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut)
{
    VOSTREL_FORWARD(DriverManager, SQLBrowseConnect)
    (hdbc, szConnStrIn, cbConnStrIn, szConnStrOut, cbConnStrOutMax, pcbConnStrOut);
}

// The parameter types are those of the undecorated function, yet this one looks up its own name.
// Any difference between the two is thus left to the library, and neither is defined in terms of
// the other.
SQLRETURN SQL_API SQLBrowseConnectA(SQLHDBC hdbc, SQLCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn, SQLCHAR* szConnStrOut,
                                    SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut)
{
    VOSTREL_FORWARD(DriverManager, SQLBrowseConnectA)
    (hdbc, szConnStrIn, cbConnStrIn, szConnStrOut, cbConnStrOutMax, pcbConnStrOut);
}

// The wide functions take SQLWCHAR, which is not wchar_t: with unixODBC's usual 16-bit SQLWCHAR, a
// Linux wchar_t string of 32-bit units cannot be passed by a cast. The string lengths here count
// characters, so "DSN=a" has length 5 in both variants, though it fills 10 bytes in this one.
SQLRETURN SQL_API SQLBrowseConnectW(SQLHDBC hdbc, SQLWCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn,
                                    SQLWCHAR* szConnStrOut, SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut)
{
    VOSTREL_FORWARD(DriverManager, SQLBrowseConnectW)
    (hdbc, szConnStrIn, cbConnStrIn, szConnStrOut, cbConnStrOutMax, pcbConnStrOut);
}

SQLRETURN SQL_API SQLBulkOperations(SQLHSTMT StatementHandle, SQLSMALLINT Operation)
{
    VOSTREL_FORWARD(DriverManager, SQLBulkOperations)(StatementHandle, Operation);
}

// Cancelling is the call that may come from another thread while the statement is still running.
// Once real is set, the forwarders take no lock around the library's function, so a long
// SQLExecute in one thread does not hold this call back.
SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle) { VOSTREL_FORWARD(DriverManager, SQLCancel)(StatementHandle); }

SQLRETURN SQL_API SQLCancelHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle)
{
    VOSTREL_FORWARD(DriverManager, SQLCancelHandle)(HandleType, InputHandle);
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle)
{
    VOSTREL_FORWARD(DriverManager, SQLCloseCursor)(StatementHandle);
}

// FieldIdentifier decides where the answer goes: text attributes are written to CharacterAttribute
// with their length in StringLength, numeric ones to NumericAttribute. A caller has to read the
// output that fits the field it asked for.
SQLRETURN SQL_API SQLColAttribute(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLUSMALLINT FieldIdentifier,
                                  SQLPOINTER CharacterAttribute, SQLSMALLINT BufferLength, SQLSMALLINT* StringLength,
                                  SQLLEN* NumericAttribute)
{
    VOSTREL_FORWARD(DriverManager, SQLColAttribute)
    (StatementHandle, ColumnNumber, FieldIdentifier, CharacterAttribute, BufferLength, StringLength, NumericAttribute);
}

// Here iCol and iField are signed, while SQLColAttribute and SQLColAttributeW take them unsigned.
// That is how the header declares them, and the definition has to repeat it exactly: making the
// three alike would conflict with the header's C declaration. The pointer's type follows by
// itself, as decltype reads it from that declaration.
SQLRETURN SQL_API SQLColAttributeA(SQLHSTMT hstmt, SQLSMALLINT iCol, SQLSMALLINT iField, SQLPOINTER pCharAttr,
                                   SQLSMALLINT cbCharAttrMax, SQLSMALLINT* pcbCharAttr, SQLLEN* pNumAttr)
{
    VOSTREL_FORWARD(DriverManager, SQLColAttributeA)
    (hstmt, iCol, iField, pCharAttr, cbCharAttrMax, pcbCharAttr, pNumAttr);
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT hstmt, SQLUSMALLINT iCol, SQLUSMALLINT iField, SQLPOINTER pCharAttr,
                                   SQLSMALLINT cbCharAttrMax, SQLSMALLINT* pcbCharAttr, SQLLEN* pNumAttr)
{
    VOSTREL_FORWARD(DriverManager, SQLColAttributeW)
    (hstmt, iCol, iField, pCharAttr, cbCharAttrMax, pcbCharAttr, pNumAttr);
}

// SQLColAttributes differs from SQLColAttribute by one letter and has the same parameter types.
// The name given to the macro must be that of the enclosing function: with the shorter name here
// the code would still compile, and the wrong library function would be called without a word.
SQLRETURN SQL_API SQLColAttributes(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLUSMALLINT fDescType, SQLPOINTER rgbDesc,
                                   SQLSMALLINT cbDescMax, SQLSMALLINT* pcbDesc, SQLLEN* pfDesc)
{
    VOSTREL_FORWARD(DriverManager, SQLColAttributes)(hstmt, icol, fDescType, rgbDesc, cbDescMax, pcbDesc, pfDesc);
}

SQLRETURN SQL_API SQLColAttributesA(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLUSMALLINT fDescType, SQLPOINTER rgbDesc,
                                    SQLSMALLINT cbDescMax, SQLSMALLINT* pcbDesc, SQLLEN* pfDesc)
{
    VOSTREL_FORWARD(DriverManager, SQLColAttributesA)(hstmt, icol, fDescType, rgbDesc, cbDescMax, pcbDesc, pfDesc);
}

SQLRETURN SQL_API SQLColAttributesW(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLUSMALLINT fDescType, SQLPOINTER rgbDesc,
                                    SQLSMALLINT cbDescMax, SQLSMALLINT* pcbDesc, SQLLEN* pfDesc)
{
    VOSTREL_FORWARD(DriverManager, SQLColAttributesW)(hstmt, icol, fDescType, rgbDesc, cbDescMax, pcbDesc, pfDesc);
}

// After the statement come four pairs of name and length: catalog, schema, table and column. A
// length may be SQL_NTS for a null-terminated name. Each length must travel directly behind its
// own name, as the pairs all have the same types and a shifted pair would still compile.
SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                      SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szTableName,
                                      SQLSMALLINT cbTableName, SQLCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    VOSTREL_FORWARD(DriverManager, SQLColumnPrivileges)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, szColumnName,
     cbColumnName);
}

SQLRETURN SQL_API SQLColumnPrivilegesA(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                       SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szTableName,
                                       SQLSMALLINT cbTableName, SQLCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    VOSTREL_FORWARD(DriverManager, SQLColumnPrivilegesA)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, szColumnName,
     cbColumnName);
}

// The lengths again count SQLWCHAR units and not bytes: a table name of 8 characters is passed
// with 8, although it takes 16 bytes when the units have 16 bits.
SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                       SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLWCHAR* szTableName,
                                       SQLSMALLINT cbTableName, SQLWCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    VOSTREL_FORWARD(DriverManager, SQLColumnPrivilegesW)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, szColumnName,
     cbColumnName);
}

// The result is not in the arguments: the library opens a result set on StatementHandle, which the
// caller reads with SQLFetch like that of a query. The statement must therefore have no other
// cursor open. The parameter types are the same as in SQLColumnPrivileges, so the name alone keeps
// the two apart.
SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                             SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3,
                             SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    VOSTREL_FORWARD(DriverManager, SQLColumns)
    (StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, ColumnName,
     NameLength4);
}

SQLRETURN SQL_API SQLColumnsA(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName, SQLCHAR* szSchemaName,
                              SQLSMALLINT cbSchemaName, SQLCHAR* szTableName, SQLSMALLINT cbTableName,
                              SQLCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    VOSTREL_FORWARD(DriverManager, SQLColumnsA)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, szColumnName,
     cbColumnName);
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                              SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLWCHAR* szTableName,
                              SQLSMALLINT cbTableName, SQLWCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    VOSTREL_FORWARD(DriverManager, SQLColumnsW)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, szColumnName,
     cbColumnName);
}

// Three pairs of string and length follow the connection: data source, user and password, in this
// order. The forwarder keeps no pointer to them and makes no copy, so what becomes of the strings
// after the call is the caller's matter.
SQLRETURN SQL_API SQLConnect(SQLHDBC ConnectionHandle, SQLCHAR* ServerName, SQLSMALLINT NameLength1, SQLCHAR* UserName,
                             SQLSMALLINT NameLength2, SQLCHAR* Authentication, SQLSMALLINT NameLength3)
{
    VOSTREL_FORWARD(DriverManager, SQLConnect)
    (ConnectionHandle, ServerName, NameLength1, UserName, NameLength2, Authentication, NameLength3);
}

SQLRETURN SQL_API SQLConnectA(SQLHDBC hdbc, SQLCHAR* szDSN, SQLSMALLINT cbDSN, SQLCHAR* szUID, SQLSMALLINT cbUID,
                              SQLCHAR* szAuthStr, SQLSMALLINT cbAuthStr)
{
    VOSTREL_FORWARD(DriverManager, SQLConnectA)(hdbc, szDSN, cbDSN, szUID, cbUID, szAuthStr, cbAuthStr);
}

SQLRETURN SQL_API SQLConnectW(SQLHDBC hdbc, SQLWCHAR* szDSN, SQLSMALLINT cbDSN, SQLWCHAR* szUID, SQLSMALLINT cbUID,
                              SQLWCHAR* szAuthStr, SQLSMALLINT cbAuthStr)
{
    VOSTREL_FORWARD(DriverManager, SQLConnectW)(hdbc, szDSN, cbDSN, szUID, cbUID, szAuthStr, cbAuthStr);
}

// The source comes first and the target second, the other way round from memcpy. Both have the
// same handle type, so a swap compiles and would overwrite the descriptor that was meant to be
// read.
SQLRETURN SQL_API SQLCopyDesc(SQLHDESC SourceDescHandle, SQLHDESC TargetDescHandle)
{
    VOSTREL_FORWARD(DriverManager, SQLCopyDesc)(SourceDescHandle, TargetDescHandle);
}

// This call lists one data source at a time. Direction starts the list with SQL_FETCH_FIRST and
// goes on with SQL_FETCH_NEXT until the result is SQL_NO_DATA. The position is kept with the
// environment in the library, not here, so two loops over the same environment would disturb each
// other.
SQLRETURN SQL_API SQLDataSources(SQLHENV EnvironmentHandle, SQLUSMALLINT Direction, SQLCHAR* ServerName,
                                 SQLSMALLINT BufferLength1, SQLSMALLINT* NameLength1, SQLCHAR* Description,
                                 SQLSMALLINT BufferLength2, SQLSMALLINT* NameLength2)
{
    VOSTREL_FORWARD(DriverManager, SQLDataSources)
    (EnvironmentHandle, Direction, ServerName, BufferLength1, NameLength1, Description, BufferLength2, NameLength2);
}

SQLRETURN SQL_API SQLDataSourcesA(SQLHENV henv, SQLUSMALLINT fDirection, SQLCHAR* szDSN, SQLSMALLINT cbDSNMax,
                                  SQLSMALLINT* pcbDSN, SQLCHAR* szDescription, SQLSMALLINT cbDescriptionMax,
                                  SQLSMALLINT* pcbDescription)
{
    VOSTREL_FORWARD(DriverManager, SQLDataSourcesA)
    (henv, fDirection, szDSN, cbDSNMax, pcbDSN, szDescription, cbDescriptionMax, pcbDescription);
}

SQLRETURN SQL_API SQLDataSourcesW(SQLHENV henv, SQLUSMALLINT fDirection, SQLWCHAR* szDSN, SQLSMALLINT cbDSNMax,
                                  SQLSMALLINT* pcbDSN, SQLWCHAR* szDescription, SQLSMALLINT cbDescriptionMax,
                                  SQLSMALLINT* pcbDescription)
{
    VOSTREL_FORWARD(DriverManager, SQLDataSourcesW)
    (henv, fDirection, szDSN, cbDSNMax, pcbDSN, szDescription, cbDescriptionMax, pcbDescription);
}

// NameLength receives the full length of the name even if it did not fit, which is how a caller
// sees that it was cut. For a name of 12 characters and a BufferLength of 10, the buffer gets 9
// characters and the terminator, and NameLength gets 12. Columns are counted from 1, with 0
// standing for the bookmark column.
SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLCHAR* ColumnName,
                                 SQLSMALLINT BufferLength, SQLSMALLINT* NameLength, SQLSMALLINT* DataType,
                                 SQLULEN* ColumnSize, SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable)
{
    VOSTREL_FORWARD(DriverManager, SQLDescribeCol)
    (StatementHandle, ColumnNumber, ColumnName, BufferLength, NameLength, DataType, ColumnSize, DecimalDigits,
     Nullable);
}

SQLRETURN SQL_API SQLDescribeColA(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLCHAR* szColName, SQLSMALLINT cbColNameMax,
                                  SQLSMALLINT* pcbColName, SQLSMALLINT* pfSqlType, SQLULEN* pcbColDef,
                                  SQLSMALLINT* pibScale, SQLSMALLINT* pfNullable)
{
    VOSTREL_FORWARD(DriverManager, SQLDescribeColA)
    (hstmt, icol, szColName, cbColNameMax, pcbColName, pfSqlType, pcbColDef, pibScale, pfNullable);
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLWCHAR* szColName, SQLSMALLINT cbColNameMax,
                                  SQLSMALLINT* pcbColName, SQLSMALLINT* pfSqlType, SQLULEN* pcbColDef,
                                  SQLSMALLINT* pibScale, SQLSMALLINT* pfNullable)
{
    VOSTREL_FORWARD(DriverManager, SQLDescribeColW)
    (hstmt, icol, szColName, cbColNameMax, pcbColName, pfSqlType, pcbColDef, pibScale, pfNullable);
}

// The parameter must be one of the statement's markers, counted from 1, and the statement must be
// prepared before its parameters can be described. The four outputs are written during the call,
// so unlike bound buffers they need not live any longer.
SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT hstmt, SQLUSMALLINT ipar, SQLSMALLINT* pfSqlType, SQLULEN* pcbParamDef,
                                   SQLSMALLINT* pibScale, SQLSMALLINT* pfNullable)
{
    VOSTREL_FORWARD(DriverManager, SQLDescribeParam)(hstmt, ipar, pfSqlType, pcbParamDef, pibScale, pfNullable);
}

// The size is written to a SQLUINTEGER here but to a SQLULEN in SQLDescribeParam. On a 64-bit
// system that is 4 bytes against 8, so a variable made for one function must not be handed to the
// other through a cast.
SQLRETURN SQL_API SQLDescribeParamA(SQLHSTMT hstmt, SQLUSMALLINT ipar, SQLSMALLINT* pfSqlType, SQLUINTEGER* pcbParamDef,
                                    SQLSMALLINT* pibScale, SQLSMALLINT* pfNullable)
{
    VOSTREL_FORWARD(DriverManager, SQLDescribeParamA)(hstmt, ipar, pfSqlType, pcbParamDef, pibScale, pfNullable);
}

// Taking a connection down has an order: SQLDisconnect first, then SQLFreeHandle or SQLFreeConnect
// for the connection, and the environment last. A connection that is still open is refused by the
// functions that free it.
SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle)
{
    VOSTREL_FORWARD(DriverManager, SQLDisconnect)(ConnectionHandle);
}

// fDriverCompletion says whether the driver may ask the user for what the connection string lacks,
// and hwnd is the parent for such a dialog. With SQL_DRIVER_NOPROMPT no dialog is shown and hwnd
// can be null. The completed string comes back in szConnStrOut, with the same rule on cut text as
// in SQLDescribeCol.
SQLRETURN SQL_API SQLDriverConnect(SQLHDBC hdbc, SQLHWND hwnd, SQLCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn,
                                   SQLCHAR* szConnStrOut, SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut,
                                   SQLUSMALLINT fDriverCompletion)
{
    VOSTREL_FORWARD(DriverManager, SQLDriverConnect)
    (hdbc, hwnd, szConnStrIn, cbConnStrIn, szConnStrOut, cbConnStrOutMax, pcbConnStrOut, fDriverCompletion);
}

SQLRETURN SQL_API SQLDriverConnectA(SQLHDBC hdbc, SQLHWND hwnd, SQLCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn,
                                    SQLCHAR* szConnStrOut, SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut,
                                    SQLUSMALLINT fDriverCompletion)
{
    VOSTREL_FORWARD(DriverManager, SQLDriverConnectA)
    (hdbc, hwnd, szConnStrIn, cbConnStrIn, szConnStrOut, cbConnStrOutMax, pcbConnStrOut, fDriverCompletion);
}

// Both connection strings are wide here, and both of their sizes count characters. The buffer for
// the completed string thus needs cbConnStrOutMax times sizeof(SQLWCHAR) bytes: 1024 characters of
// 16 bits are 2048 bytes.
SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC hdbc, SQLHWND hwnd, SQLWCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn,
                                    SQLWCHAR* szConnStrOut, SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut,
                                    SQLUSMALLINT fDriverCompletion)
{
    VOSTREL_FORWARD(DriverManager, SQLDriverConnectW)
    (hdbc, hwnd, szConnStrIn, cbConnStrIn, szConnStrOut, cbConnStrOutMax, pcbConnStrOut, fDriverCompletion);
}

// The types are those of SQLDataSources, and the list is walked in the same way. The difference is
// in the second text: the attributes are several "keyword=value" strings, each with its own
// terminator. A strlen would stop after the first, so a caller has to go by pcbDrvrAttr or look
// for the empty string at the end.
SQLRETURN SQL_API SQLDrivers(SQLHENV henv, SQLUSMALLINT fDirection, SQLCHAR* szDriverDesc, SQLSMALLINT cbDriverDescMax,
                             SQLSMALLINT* pcbDriverDesc, SQLCHAR* szDriverAttributes, SQLSMALLINT cbDrvrAttrMax,
                             SQLSMALLINT* pcbDrvrAttr)
{
    VOSTREL_FORWARD(DriverManager, SQLDrivers)
    (henv, fDirection, szDriverDesc, cbDriverDescMax, pcbDriverDesc, szDriverAttributes, cbDrvrAttrMax, pcbDrvrAttr);
}

SQLRETURN SQL_API SQLDriversA(SQLHENV henv, SQLUSMALLINT fDirection, SQLCHAR* szDriverDesc, SQLSMALLINT cbDriverDescMax,
                              SQLSMALLINT* pcbDriverDesc, SQLCHAR* szDriverAttributes, SQLSMALLINT cbDrvrAttrMax,
                              SQLSMALLINT* pcbDrvrAttr)
{
    VOSTREL_FORWARD(DriverManager, SQLDriversA)
    (henv, fDirection, szDriverDesc, cbDriverDescMax, pcbDriverDesc, szDriverAttributes, cbDrvrAttrMax, pcbDrvrAttr);
}

SQLRETURN SQL_API SQLDriversW(SQLHENV henv, SQLUSMALLINT fDirection, SQLWCHAR* szDriverDesc,
                              SQLSMALLINT cbDriverDescMax, SQLSMALLINT* pcbDriverDesc, SQLWCHAR* szDriverAttributes,
                              SQLSMALLINT cbDrvrAttrMax, SQLSMALLINT* pcbDrvrAttr)
{
    VOSTREL_FORWARD(DriverManager, SQLDriversW)
    (henv, fDirection, szDriverDesc, cbDriverDescMax, pcbDriverDesc, szDriverAttributes, cbDrvrAttrMax, pcbDrvrAttr);
}

// HandleType may name a connection or an environment. With an environment the commit or rollback
// is asked for on all of its open connections, so passing the wrong kind of handle reaches much
// further than one transaction.
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType)
{
    VOSTREL_FORWARD(DriverManager, SQLEndTran)(HandleType, Handle, CompletionType);
}

// SQLError has no record number: it takes the next record of the most specific handle it is given,
// and a record that was read is gone. SQLGetDiagRec can read the same record again, so code that
// moves from one to the other must bring its own counter.
SQLRETURN SQL_API SQLError(SQLHENV EnvironmentHandle, SQLHDBC ConnectionHandle, SQLHSTMT StatementHandle,
                           SQLCHAR* Sqlstate, SQLINTEGER* NativeError, SQLCHAR* MessageText, SQLSMALLINT BufferLength,
                           SQLSMALLINT* TextLength)
{
    VOSTREL_FORWARD(DriverManager, SQLError)
    (EnvironmentHandle, ConnectionHandle, StatementHandle, Sqlstate, NativeError, MessageText, BufferLength,
     TextLength);
}

SQLRETURN SQL_API SQLErrorA(SQLHENV henv, SQLHDBC hdbc, SQLHSTMT hstmt, SQLCHAR* szSqlState, SQLINTEGER* pfNativeError,
                            SQLCHAR* szErrorMsg, SQLSMALLINT cbErrorMsgMax, SQLSMALLINT* pcbErrorMsg)
{
    VOSTREL_FORWARD(DriverManager, SQLErrorA)
    (henv, hdbc, hstmt, szSqlState, pfNativeError, szErrorMsg, cbErrorMsgMax, pcbErrorMsg);
}

// The SQLSTATE buffer has no size argument. It must hold five characters and the terminator, which
// is 6 bytes for SQLErrorA but 12 here when SQLWCHAR has 16 bits.
SQLRETURN SQL_API SQLErrorW(SQLHENV henv, SQLHDBC hdbc, SQLHSTMT hstmt, SQLWCHAR* szSqlState, SQLINTEGER* pfNativeError,
                            SQLWCHAR* szErrorMsg, SQLSMALLINT cbErrorMsgMax, SQLSMALLINT* pcbErrorMsg)
{
    VOSTREL_FORWARD(DriverManager, SQLErrorW)
    (henv, hdbc, hstmt, szSqlState, pfNativeError, szErrorMsg, cbErrorMsgMax, pcbErrorMsg);
}

// TextLength is a SQLINTEGER, whereas the names in the catalog functions have SQLSMALLINT lengths.
// Statements may therefore be longer than 32767 characters, and a length that passes through a
// short variable on its way here would lose that.
SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
{
    VOSTREL_FORWARD(DriverManager, SQLExecDirect)(StatementHandle, StatementText, TextLength);
}

SQLRETURN SQL_API SQLExecDirectA(SQLHSTMT hstmt, SQLCHAR* szSqlStr, SQLINTEGER cbSqlStr)
{
    VOSTREL_FORWARD(DriverManager, SQLExecDirectA)(hstmt, szSqlStr, cbSqlStr);
}

// The length of the wide statement is in characters: "SELECT 1" is passed with 8, not with the 16
// bytes it takes in 16-bit units. A byte count would make the library read past the end of the
// text.
SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT hstmt, SQLWCHAR* szSqlStr, SQLINTEGER cbSqlStr)
{
    VOSTREL_FORWARD(DriverManager, SQLExecDirectW)(hstmt, szSqlStr, cbSqlStr);
}

// This runs what SQLPrepare has set up on the same statement, and it is now that the buffers given
// to SQLBindParameter are read. If a parameter was bound as supplied at execution, the result is
// SQL_NEED_DATA and the caller goes on with SQLParamData and SQLPutData.
SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle) { VOSTREL_FORWARD(DriverManager, SQLExecute)(StatementHandle); }

// rgfRowStatus is an array with one element for each row of the rowset, not a single value, and
// its size is not passed. The older SQLExtendedFetch and SQLFetch are not to be mixed on one open
// cursor.
SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT hstmt, SQLUSMALLINT fFetchType, SQLLEN irow, SQLULEN* pcrow,
                                   SQLUSMALLINT* rgfRowStatus)
{
    VOSTREL_FORWARD(DriverManager, SQLExtendedFetch)(hstmt, fFetchType, irow, pcrow, rgfRowStatus);
}

// This is called for each row or rowset, so it shows best what the static is for. Over 1000 calls
// the name is looked up once, and the other 999 cost a check of the static's guard and an indirect
// call on top of the library's own work.
SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle) { VOSTREL_FORWARD(DriverManager, SQLFetch)(StatementHandle); }

// FetchOffset is signed because it also counts backwards: with SQL_FETCH_RELATIVE, -1 moves back
// by one row. It is ignored for orientations such as SQL_FETCH_NEXT.
SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation, SQLLEN FetchOffset)
{
    VOSTREL_FORWARD(DriverManager, SQLFetchScroll)(StatementHandle, FetchOrientation, FetchOffset);
}

// Six pairs of name and length follow the statement, the first three for the table with the
// primary key and the last three for the table with the foreign key. Both halves have the same
// types, so swapping them compiles and asks the question the other way round: which keys point at
// a table, or which ones leave it.
SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT hstmt, SQLCHAR* szPkCatalogName, SQLSMALLINT cbPkCatalogName,
                                 SQLCHAR* szPkSchemaName, SQLSMALLINT cbPkSchemaName, SQLCHAR* szPkTableName,
                                 SQLSMALLINT cbPkTableName, SQLCHAR* szFkCatalogName, SQLSMALLINT cbFkCatalogName,
                                 SQLCHAR* szFkSchemaName, SQLSMALLINT cbFkSchemaName, SQLCHAR* szFkTableName,
                                 SQLSMALLINT cbFkTableName)
{
    VOSTREL_FORWARD(DriverManager, SQLForeignKeys)
    (hstmt, szPkCatalogName, cbPkCatalogName, szPkSchemaName, cbPkSchemaName, szPkTableName, cbPkTableName,
     szFkCatalogName, cbFkCatalogName, szFkSchemaName, cbFkSchemaName, szFkTableName, cbFkTableName);
}

SQLRETURN SQL_API SQLForeignKeysA(SQLHSTMT hstmt, SQLCHAR* szPkCatalogName, SQLSMALLINT cbPkCatalogName,
                                  SQLCHAR* szPkSchemaName, SQLSMALLINT cbPkSchemaName, SQLCHAR* szPkTableName,
                                  SQLSMALLINT cbPkTableName, SQLCHAR* szFkCatalogName, SQLSMALLINT cbFkCatalogName,
                                  SQLCHAR* szFkSchemaName, SQLSMALLINT cbFkSchemaName, SQLCHAR* szFkTableName,
                                  SQLSMALLINT cbFkTableName)
{
    VOSTREL_FORWARD(DriverManager, SQLForeignKeysA)
    (hstmt, szPkCatalogName, cbPkCatalogName, szPkSchemaName, cbPkSchemaName, szPkTableName, cbPkTableName,
     szFkCatalogName, cbFkCatalogName, szFkSchemaName, cbFkSchemaName, szFkTableName, cbFkTableName);
}

SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT hstmt, SQLWCHAR* szPkCatalogName, SQLSMALLINT cbPkCatalogName,
                                  SQLWCHAR* szPkSchemaName, SQLSMALLINT cbPkSchemaName, SQLWCHAR* szPkTableName,
                                  SQLSMALLINT cbPkTableName, SQLWCHAR* szFkCatalogName, SQLSMALLINT cbFkCatalogName,
                                  SQLWCHAR* szFkSchemaName, SQLSMALLINT cbFkSchemaName, SQLWCHAR* szFkTableName,
                                  SQLSMALLINT cbFkTableName)
{
    // Thirteen arguments are passed on by position alone. The order here must be that of the
    // parameter list above, and the prefixes szPk and szFk are the only sign to a reader that the
    // halves have not been mixed up.
    VOSTREL_FORWARD(DriverManager, SQLForeignKeysW)
    (hstmt, szPkCatalogName, cbPkCatalogName, szPkSchemaName, cbPkSchemaName, szPkTableName, cbPkTableName,
     szFkCatalogName, cbFkCatalogName, szFkSchemaName, cbFkSchemaName, szFkTableName, cbFkTableName);
}

SQLRETURN SQL_API SQLFreeConnect(SQLHDBC ConnectionHandle)
{
    VOSTREL_FORWARD(DriverManager, SQLFreeConnect)(ConnectionHandle);
}

// This frees the environment, not the library. DriverManager() keeps its handle and the forwarders
// keep their addresses, so a program that drops its last environment and later allocates a new one
// does not load anything again.
SQLRETURN SQL_API SQLFreeEnv(SQLHENV EnvironmentHandle)
{
    VOSTREL_FORWARD(DriverManager, SQLFreeEnv)(EnvironmentHandle);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle)
{
    VOSTREL_FORWARD(DriverManager, SQLFreeHandle)(HandleType, Handle);
}

// Despite the name, only SQL_DROP frees the statement. SQL_CLOSE closes the cursor, SQL_UNBIND
// releases the column buffers and SQL_RESET_PARAMS the parameter buffers, and after these three
// the handle can still be used.
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option)
{
    VOSTREL_FORWARD(DriverManager, SQLFreeStmt)(StatementHandle, Option);
}

// Value points to whatever type the attribute has, an integer or text, and nothing here can check
// that. BufferLength and StringLength matter for text attributes; for integers the caller's
// variable has to have the size that the attribute asks for.
SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                    SQLINTEGER BufferLength, SQLINTEGER* StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLGetConnectAttr)(ConnectionHandle, Attribute, Value, BufferLength, StringLength);
}

SQLRETURN SQL_API SQLGetConnectAttrA(SQLHDBC hdbc, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValueMax,
                                     SQLINTEGER* pcbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLGetConnectAttrA)(hdbc, fAttribute, rgbValue, cbValueMax, pcbValue);
}

// BufferLength for attributes counts bytes even in the wide variant, unlike the character counts
// of SQLConnectW. For a catalog name of 20 characters in 16-bit units the buffer needs 42 bytes
// with its terminator, and 42 is the number to pass.
SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC hdbc, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValueMax,
                                     SQLINTEGER* pcbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLGetConnectAttrW)(hdbc, fAttribute, rgbValue, cbValueMax, pcbValue);
}

// The older option functions take no buffer size and give back no length. The library cannot tell
// how much room there is, so the caller must supply a buffer large enough for the longest value of
// that option.
SQLRETURN SQL_API SQLGetConnectOption(SQLHDBC ConnectionHandle, SQLUSMALLINT Option, SQLPOINTER Value)
{
    VOSTREL_FORWARD(DriverManager, SQLGetConnectOption)(ConnectionHandle, Option, Value);
}

SQLRETURN SQL_API SQLGetConnectOptionA(SQLHDBC hdbc, SQLUSMALLINT fOption, SQLPOINTER pvParam)
{
    VOSTREL_FORWARD(DriverManager, SQLGetConnectOptionA)(hdbc, fOption, pvParam);
}

SQLRETURN SQL_API SQLGetConnectOptionW(SQLHDBC hdbc, SQLUSMALLINT fOption, SQLPOINTER pvParam)
{
    VOSTREL_FORWARD(DriverManager, SQLGetConnectOptionW)(hdbc, fOption, pvParam);
}

SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName, SQLSMALLINT BufferLength,
                                   SQLSMALLINT* NameLength)
{
    VOSTREL_FORWARD(DriverManager, SQLGetCursorName)(StatementHandle, CursorName, BufferLength, NameLength);
}

SQLRETURN SQL_API SQLGetCursorNameA(SQLHSTMT hstmt, SQLCHAR* szCursor, SQLSMALLINT cbCursorMax, SQLSMALLINT* pcbCursor)
{
    VOSTREL_FORWARD(DriverManager, SQLGetCursorNameA)(hstmt, szCursor, cbCursorMax, pcbCursor);
}

SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT hstmt, SQLWCHAR* szCursor, SQLSMALLINT cbCursorMax, SQLSMALLINT* pcbCursor)
{
    VOSTREL_FORWARD(DriverManager, SQLGetCursorNameW)(hstmt, szCursor, cbCursorMax, pcbCursor);
}

// The types are the same as in SQLBindCol, but the data is written during this call and not at a
// later fetch. Long values come in pieces through repeated calls: 25 characters read as SQL_C_CHAR
// into 11 bytes arrive as 10, 10 and 5, each piece with a terminator, and the call after that
// returns SQL_NO_DATA.
SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind)
{
    VOSTREL_FORWARD(DriverManager, SQLGetData)
    (StatementHandle, ColumnNumber, TargetType, TargetValue, BufferLength, StrLen_or_Ind);
}

// Record 0 stands for the descriptor's header or the bookmark, depending on the field, and the
// columns or parameters begin at 1. As with the other attribute calls, Value's type depends on
// FieldIdentifier.
SQLRETURN SQL_API SQLGetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                  SQLPOINTER Value, SQLINTEGER BufferLength, SQLINTEGER* StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDescField)
    (DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength, StringLength);
}

SQLRETURN SQL_API SQLGetDescFieldA(SQLHDESC hdesc, SQLSMALLINT iRecord, SQLSMALLINT iField, SQLPOINTER rgbValue,
                                   SQLINTEGER cbValueMax, SQLINTEGER* pcbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDescFieldA)(hdesc, iRecord, iField, rgbValue, cbValueMax, pcbValue);
}

SQLRETURN SQL_API SQLGetDescFieldW(SQLHDESC hdesc, SQLSMALLINT iRecord, SQLSMALLINT iField, SQLPOINTER rgbValue,
                                   SQLINTEGER cbValueMax, SQLINTEGER* pcbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDescFieldW)(hdesc, iRecord, iField, rgbValue, cbValueMax, pcbValue);
}

// Of the outputs, six are SQLSMALLINT pointers and only Length is a SQLLEN pointer. Type, SubType,
// Precision, Scale and Nullable could thus be exchanged without an error from the compiler, and
// their order must follow the header's.
SQLRETURN SQL_API SQLGetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLCHAR* Name,
                                SQLSMALLINT BufferLength, SQLSMALLINT* StringLength, SQLSMALLINT* Type,
                                SQLSMALLINT* SubType, SQLLEN* Length, SQLSMALLINT* Precision, SQLSMALLINT* Scale,
                                SQLSMALLINT* Nullable)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDescRec)
    (DescriptorHandle, RecNumber, Name, BufferLength, StringLength, Type, SubType, Length, Precision, Scale, Nullable);
}

SQLRETURN SQL_API SQLGetDescRecA(SQLHDESC hdesc, SQLSMALLINT iRecord, SQLCHAR* szName, SQLSMALLINT cbNameMax,
                                 SQLSMALLINT* pcbName, SQLSMALLINT* pfType, SQLSMALLINT* pfSubType, SQLLEN* pLength,
                                 SQLSMALLINT* pPrecision, SQLSMALLINT* pScale, SQLSMALLINT* pNullable)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDescRecA)
    (hdesc, iRecord, szName, cbNameMax, pcbName, pfType, pfSubType, pLength, pPrecision, pScale, pNullable);
}

SQLRETURN SQL_API SQLGetDescRecW(SQLHDESC hdesc, SQLSMALLINT iRecord, SQLWCHAR* szName, SQLSMALLINT cbNameMax,
                                 SQLSMALLINT* pcbName, SQLSMALLINT* pfType, SQLSMALLINT* pfSubType, SQLLEN* pLength,
                                 SQLSMALLINT* pPrecision, SQLSMALLINT* pScale, SQLSMALLINT* pNullable)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDescRecW)
    (hdesc, iRecord, szName, cbNameMax, pcbName, pfType, pfSubType, pLength, pPrecision, pScale, pNullable);
}

// RecNumber 0 asks for fields of the header, such as the number of records, and 1 and above for
// the single records. DiagInfo is again untyped, with its real type given by DiagIdentifier.
SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                  SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfo, SQLSMALLINT BufferLength,
                                  SQLSMALLINT* StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDiagField)
    (HandleType, Handle, RecNumber, DiagIdentifier, DiagInfo, BufferLength, StringLength);
}

SQLRETURN SQL_API SQLGetDiagFieldA(SQLSMALLINT fHandleType, SQLHANDLE handle, SQLSMALLINT iRecord,
                                   SQLSMALLINT fDiagField, SQLPOINTER rgbDiagInfo, SQLSMALLINT cbDiagInfoMax,
                                   SQLSMALLINT* pcbDiagInfo)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDiagFieldA)
    (fHandleType, handle, iRecord, fDiagField, rgbDiagInfo, cbDiagInfoMax, pcbDiagInfo);
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT fHandleType, SQLHANDLE handle, SQLSMALLINT iRecord,
                                   SQLSMALLINT fDiagField, SQLPOINTER rgbDiagInfo, SQLSMALLINT cbDiagInfoMax,
                                   SQLSMALLINT* pcbDiagInfo)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDiagFieldW)
    (fHandleType, handle, iRecord, fDiagField, rgbDiagInfo, cbDiagInfoMax, pcbDiagInfo);
}

// The records belong to the last call on that handle, and the next ODBC call on it replaces them.
// Reading them does not, so a caller can loop RecNumber from 1 until SQL_NO_DATA. The lookup at
// this forwarder's first call makes no ODBC call on the handle, so the records are still there
// when the library is asked.
SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber, SQLCHAR* Sqlstate,
                                SQLINTEGER* NativeError, SQLCHAR* MessageText, SQLSMALLINT BufferLength,
                                SQLSMALLINT* TextLength)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDiagRec)
    (HandleType, Handle, RecNumber, Sqlstate, NativeError, MessageText, BufferLength, TextLength);
}

SQLRETURN SQL_API SQLGetDiagRecA(SQLSMALLINT fHandleType, SQLHANDLE handle, SQLSMALLINT iRecord, SQLCHAR* szSqlState,
                                 SQLINTEGER* pfNativeError, SQLCHAR* szErrorMsg, SQLSMALLINT cbErrorMsgMax,
                                 SQLSMALLINT* pcbErrorMsg)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDiagRecA)
    (fHandleType, handle, iRecord, szSqlState, pfNativeError, szErrorMsg, cbErrorMsgMax, pcbErrorMsg);
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT fHandleType, SQLHANDLE handle, SQLSMALLINT iRecord, SQLWCHAR* szSqlState,
                                 SQLINTEGER* pfNativeError, SQLWCHAR* szErrorMsg, SQLSMALLINT cbErrorMsgMax,
                                 SQLSMALLINT* pcbErrorMsg)
{
    VOSTREL_FORWARD(DriverManager, SQLGetDiagRecW)
    (fHandleType, handle, iRecord, szSqlState, pfNativeError, szErrorMsg, cbErrorMsgMax, pcbErrorMsg);
}

// Environment attributes have no variants with A or W among these forwarders, neither for reading
// nor for setting.
SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                SQLINTEGER BufferLength, SQLINTEGER* StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLGetEnvAttr)(EnvironmentHandle, Attribute, Value, BufferLength, StringLength);
}

// Supported is one value when a single function is asked for, but a whole array when FunctionId is
// one of the constants for all functions. A caller that passes the address of one variable with
// such a constant would have its memory overwritten. The answer is about the connected driver:
// that a forwarder exists here says nothing about it.
SQLRETURN SQL_API SQLGetFunctions(SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId, SQLUSMALLINT* Supported)
{
    VOSTREL_FORWARD(DriverManager, SQLGetFunctions)(ConnectionHandle, FunctionId, Supported);
}

// InfoType decides whether InfoValue receives text, a 16-bit or a 32-bit number or a wider one.
// For numbers BufferLength is not a guard, so the variable must have the right width. The length
// is a SQLSMALLINT, which limits a text buffer to 32767 bytes.
SQLRETURN SQL_API SQLGetInfo(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValue,
                             SQLSMALLINT BufferLength, SQLSMALLINT* StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLGetInfo)(ConnectionHandle, InfoType, InfoValue, BufferLength, StringLength);
}

SQLRETURN SQL_API SQLGetInfoA(SQLHDBC hdbc, SQLUSMALLINT fInfoType, SQLPOINTER rgbInfoValue, SQLSMALLINT cbInfoValueMax,
                              SQLSMALLINT* pcbInfoValue)
{
    VOSTREL_FORWARD(DriverManager, SQLGetInfoA)(hdbc, fInfoType, rgbInfoValue, cbInfoValueMax, pcbInfoValue);
}

// As with the wide attribute functions, the sizes here are in bytes: a buffer of 64 SQLWCHAR with
// 16 bits each is passed as 128. Passing 64 would cut the text at half the room.
SQLRETURN SQL_API SQLGetInfoW(SQLHDBC hdbc, SQLUSMALLINT fInfoType, SQLPOINTER rgbInfoValue, SQLSMALLINT cbInfoValueMax,
                              SQLSMALLINT* pcbInfoValue)
{
    VOSTREL_FORWARD(DriverManager, SQLGetInfoW)(hdbc, fInfoType, rgbInfoValue, cbInfoValueMax, pcbInfoValue);
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                 SQLINTEGER BufferLength, SQLINTEGER* StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLGetStmtAttr)(StatementHandle, Attribute, Value, BufferLength, StringLength);
}

SQLRETURN SQL_API SQLGetStmtAttrA(SQLHSTMT hstmt, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValueMax,
                                  SQLINTEGER* pcbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLGetStmtAttrA)(hstmt, fAttribute, rgbValue, cbValueMax, pcbValue);
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT hstmt, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValueMax,
                                  SQLINTEGER* pcbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLGetStmtAttrW)(hstmt, fAttribute, rgbValue, cbValueMax, pcbValue);
}

SQLRETURN SQL_API SQLGetStmtOption(SQLHSTMT StatementHandle, SQLUSMALLINT Option, SQLPOINTER Value)
{
    VOSTREL_FORWARD(DriverManager, SQLGetStmtOption)(StatementHandle, Option, Value);
}

// A variant with A stands beside SQLGetStmtOption but none with W. The set of forwarders follows
// the declarations in the headers, so the families are not all complete, and a gap is not to be
// filled by analogy.
SQLRETURN SQL_API SQLGetStmtOptionA(SQLHSTMT hstmt, SQLUSMALLINT fOption, SQLPOINTER pvParam)
{
    VOSTREL_FORWARD(DriverManager, SQLGetStmtOptionA)(hstmt, fOption, pvParam);
}

// The types come back as a result set on the statement, as in the catalog functions. SQL_ALL_TYPES
// as DataType asks for all of them, otherwise the set holds the rows for one type and may be
// empty.
SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    VOSTREL_FORWARD(DriverManager, SQLGetTypeInfo)(StatementHandle, DataType);
}

// The odd spelling DataTyoe does no harm, since parameter names are not part of a function's type.
// It only has to be the same in the argument list below.
SQLRETURN SQL_API SQLGetTypeInfoA(SQLHSTMT StatementHandle, SQLSMALLINT DataTyoe)
{
    VOSTREL_FORWARD(DriverManager, SQLGetTypeInfoA)(StatementHandle, DataTyoe);
}

SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    VOSTREL_FORWARD(DriverManager, SQLGetTypeInfoW)(StatementHandle, DataType);
}

// After a batch this moves to the next result and returns SQL_NO_DATA when there is none left. It
// also discards what remains unread of the current result, so it must come after the last SQLFetch
// of that one.
SQLRETURN SQL_API SQLMoreResults(SQLHSTMT hstmt) { VOSTREL_FORWARD(DriverManager, SQLMoreResults)(hstmt); }

// This gives the text as the driver would send it and does not execute it. Both lengths and the
// output length are SQLINTEGER, as statements may be longer than a SQLSMALLINT can say.
SQLRETURN SQL_API SQLNativeSql(SQLHDBC hdbc, SQLCHAR* szSqlStrIn, SQLINTEGER cbSqlStrIn, SQLCHAR* szSqlStr,
                               SQLINTEGER cbSqlStrMax, SQLINTEGER* pcbSqlStr)
{
    VOSTREL_FORWARD(DriverManager, SQLNativeSql)(hdbc, szSqlStrIn, cbSqlStrIn, szSqlStr, cbSqlStrMax, pcbSqlStr);
}

SQLRETURN SQL_API SQLNativeSqlA(SQLHDBC hdbc, SQLCHAR* szSqlStrIn, SQLINTEGER cbSqlStrIn, SQLCHAR* szSqlStr,
                                SQLINTEGER cbSqlStrMax, SQLINTEGER* pcbSqlStr)
{
    VOSTREL_FORWARD(DriverManager, SQLNativeSqlA)(hdbc, szSqlStrIn, cbSqlStrIn, szSqlStr, cbSqlStrMax, pcbSqlStr);
}

SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC hdbc, SQLWCHAR* szSqlStrIn, SQLINTEGER cbSqlStrIn, SQLWCHAR* szSqlStr,
                                SQLINTEGER cbSqlStrMax, SQLINTEGER* pcbSqlStr)
{
    VOSTREL_FORWARD(DriverManager, SQLNativeSqlW)(hdbc, szSqlStrIn, cbSqlStrIn, szSqlStr, cbSqlStrMax, pcbSqlStr);
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT hstmt, SQLSMALLINT* pcpar)
{
    VOSTREL_FORWARD(DriverManager, SQLNumParams)(hstmt, pcpar);
}

// A count of 0 means that the statement produced no result set, for example after an UPDATE. It is
// the usual way to decide between fetching rows and asking SQLRowCount.
SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCount)
{
    VOSTREL_FORWARD(DriverManager, SQLNumResultCols)(StatementHandle, ColumnCount);
}

// This belongs to a loop: after SQL_NEED_DATA from the execution, each call names the next
// parameter that wants data by giving back in Value the pointer that was bound for it, and
// SQLPutData then sends the pieces. A last call, with nothing more to send, lets the statement
// run.
SQLRETURN SQL_API SQLParamData(SQLHSTMT StatementHandle, SQLPOINTER* Value)
{
    VOSTREL_FORWARD(DriverManager, SQLParamData)(StatementHandle, Value);
}

// pirow is kept by the library and written while the statement runs over the crow sets of
// parameters. The variable must therefore outlive this call, as with the bound buffers.
SQLRETURN SQL_API SQLParamOptions(SQLHSTMT hstmt, SQLULEN crow, SQLULEN* pirow)
{
    VOSTREL_FORWARD(DriverManager, SQLParamOptions)(hstmt, crow, pirow);
}

// The text is parsed once and can then be run many times with SQLExecute. Preparing again on the
// same handle replaces the old statement, while parameter bindings stay until they are reset or
// changed.
SQLRETURN SQL_API SQLPrepare(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
{
    VOSTREL_FORWARD(DriverManager, SQLPrepare)(StatementHandle, StatementText, TextLength);
}

SQLRETURN SQL_API SQLPrepareA(SQLHSTMT hstmt, SQLCHAR* szSqlStr, SQLINTEGER cbSqlStr)
{
    VOSTREL_FORWARD(DriverManager, SQLPrepareA)(hstmt, szSqlStr, cbSqlStr);
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT hstmt, SQLWCHAR* szSqlStr, SQLINTEGER cbSqlStr)
{
    VOSTREL_FORWARD(DriverManager, SQLPrepareW)(hstmt, szSqlStr, cbSqlStr);
}

// Unlike in SQLTables, the names here are taken literally and not as search patterns, so a % in
// the table name stands for itself. The keys come back as a result set on hstmt.
SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                 SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szTableName,
                                 SQLSMALLINT cbTableName)
{
    VOSTREL_FORWARD(DriverManager, SQLPrimaryKeys)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName);
}

SQLRETURN SQL_API SQLPrimaryKeysA(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                  SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szTableName,
                                  SQLSMALLINT cbTableName)
{
    VOSTREL_FORWARD(DriverManager, SQLPrimaryKeysA)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName);
}

SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                  SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLWCHAR* szTableName,
                                  SQLSMALLINT cbTableName)
{
    VOSTREL_FORWARD(DriverManager, SQLPrimaryKeysW)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName);
}

// The third pair names the procedure and the fourth its parameter or result column. The types are
// once more those of SQLColumns, so only the macro's name argument separates the two calls.
SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                      SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szProcName,
                                      SQLSMALLINT cbProcName, SQLCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    VOSTREL_FORWARD(DriverManager, SQLProcedureColumns)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szProcName, cbProcName, szColumnName,
     cbColumnName);
}

SQLRETURN SQL_API SQLProcedureColumnsA(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                       SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szProcName,
                                       SQLSMALLINT cbProcName, SQLCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    VOSTREL_FORWARD(DriverManager, SQLProcedureColumnsA)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szProcName, cbProcName, szColumnName,
     cbColumnName);
}

SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                       SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLWCHAR* szProcName,
                                       SQLSMALLINT cbProcName, SQLWCHAR* szColumnName, SQLSMALLINT cbColumnName)
{
    VOSTREL_FORWARD(DriverManager, SQLProcedureColumnsW)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szProcName, cbProcName, szColumnName,
     cbColumnName);
}

SQLRETURN SQL_API SQLProcedures(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szProcName,
                                SQLSMALLINT cbProcName)
{
    VOSTREL_FORWARD(DriverManager, SQLProcedures)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szProcName, cbProcName);
}

SQLRETURN SQL_API SQLProceduresA(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                 SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szProcName,
                                 SQLSMALLINT cbProcName)
{
    VOSTREL_FORWARD(DriverManager, SQLProceduresA)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szProcName, cbProcName);
}

SQLRETURN SQL_API SQLProceduresW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                 SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLWCHAR* szProcName,
                                 SQLSMALLINT cbProcName)
{
    VOSTREL_FORWARD(DriverManager, SQLProceduresW)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szProcName, cbProcName);
}

// StrLen_or_Ind is passed by value here, not through a pointer as in SQLBindParameter, since it
// describes just this piece. Text or binary data may come in several pieces; SQL_NULL_DATA in its
// place sends a NULL.
SQLRETURN SQL_API SQLPutData(SQLHSTMT StatementHandle, SQLPOINTER Data, SQLLEN StrLen_or_Ind)
{
    VOSTREL_FORWARD(DriverManager, SQLPutData)(StatementHandle, Data, StrLen_or_Ind);
}

// The count is a signed SQLLEN because -1 means that the number is not known, which many drivers
// answer after a SELECT. A caller should not take it for the size of a result set.
SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCount)
{
    VOSTREL_FORWARD(DriverManager, SQLRowCount)(StatementHandle, RowCount);
}

// Value has a pointer type but holds a plain integer for many attributes: autocommit off is the
// number 0 cast to SQLPOINTER. For text attributes it is a real address, with its length in
// StringLength. For this reason the forwarder must not look at what Value points to.
SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                    SQLINTEGER StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLSetConnectAttr)(ConnectionHandle, Attribute, Value, StringLength);
}

SQLRETURN SQL_API SQLSetConnectAttrA(SQLHDBC hdbc, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLSetConnectAttrA)(hdbc, fAttribute, rgbValue, cbValue);
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC hdbc, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValue)
{
    VOSTREL_FORWARD(DriverManager, SQLSetConnectAttrW)(hdbc, fAttribute, rgbValue, cbValue);
}

// The older function does it the other way round: Value is an integer, and for text options the
// address is cast to it. That works because SQLULEN is as wide as a pointer on the usual systems;
// a narrower type in between would cut the address.
SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC ConnectionHandle, SQLUSMALLINT Option, SQLULEN Value)
{
    VOSTREL_FORWARD(DriverManager, SQLSetConnectOption)(ConnectionHandle, Option, Value);
}

SQLRETURN SQL_API SQLSetConnectOptionA(SQLHDBC hdbc, SQLUSMALLINT fOption, SQLULEN vParam)
{
    VOSTREL_FORWARD(DriverManager, SQLSetConnectOptionA)(hdbc, fOption, vParam);
}

SQLRETURN SQL_API SQLSetConnectOptionW(SQLHDBC hdbc, SQLUSMALLINT fOption, SQLULEN vParam)
{
    VOSTREL_FORWARD(DriverManager, SQLSetConnectOptionW)(hdbc, fOption, vParam);
}

SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName, SQLSMALLINT NameLength)
{
    VOSTREL_FORWARD(DriverManager, SQLSetCursorName)(StatementHandle, CursorName, NameLength);
}

SQLRETURN SQL_API SQLSetCursorNameA(SQLHSTMT hstmt, SQLCHAR* szCursor, SQLSMALLINT cbCursor)
{
    VOSTREL_FORWARD(DriverManager, SQLSetCursorNameA)(hstmt, szCursor, cbCursor);
}

SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT hstmt, SQLWCHAR* szCursor, SQLSMALLINT cbCursor)
{
    VOSTREL_FORWARD(DriverManager, SQLSetCursorNameW)(hstmt, szCursor, cbCursor);
}

// Only the plain and the wide form are declared for setting a descriptor field, while
// SQLGetDescField has all three. Value can be an integer or an address, as in SQLSetConnectAttr.
SQLRETURN SQL_API SQLSetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                  SQLPOINTER Value, SQLINTEGER BufferLength)
{
    VOSTREL_FORWARD(DriverManager, SQLSetDescField)(DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength);
}

SQLRETURN SQL_API SQLSetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                   SQLPOINTER Value, SQLINTEGER BufferLength)
{
    VOSTREL_FORWARD(DriverManager, SQLSetDescFieldW)(DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength);
}

// Data, StringLength and Indicator are stored in the descriptor and used at later fetches or
// executions, so they need the same lifetime as buffers bound with SQLBindCol. The other values
// are copied by being passed.
SQLRETURN SQL_API SQLSetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT Type, SQLSMALLINT SubType,
                                SQLLEN Length, SQLSMALLINT Precision, SQLSMALLINT Scale, SQLPOINTER Data,
                                SQLLEN* StringLength, SQLLEN* Indicator)
{
    VOSTREL_FORWARD(DriverManager, SQLSetDescRec)
    (DescriptorHandle, RecNumber, Type, SubType, Length, Precision, Scale, Data, StringLength, Indicator);
}

// The ODBC version has to be set with this call after the environment is allocated and before a
// connection is allocated in it, otherwise the driver manager refuses the connection. The version
// is again a number carried in the pointer.
SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                SQLINTEGER StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLSetEnvAttr)(EnvironmentHandle, Attribute, Value, StringLength);
}

// This has the very types of SQLBindParam, in the same order, and like SQLBindParameter it stores
// the pointers for the execution. It takes no buffer size, so it suits input values, not output
// ones.
SQLRETURN SQL_API SQLSetParam(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber, SQLSMALLINT ValueType,
                              SQLSMALLINT ParameterType, SQLULEN LengthPrecision, SQLSMALLINT ParameterScale,
                              SQLPOINTER ParameterValue, SQLLEN* StrLen_or_Ind)
{
    VOSTREL_FORWARD(DriverManager, SQLSetParam)
    (StatementHandle, ParameterNumber, ValueType, ParameterType, LengthPrecision, ParameterScale, ParameterValue,
     StrLen_or_Ind);
}

// Rows are counted from 1 within the current rowset, and 0 means all of its rows. With SQL_DELETE
// or SQL_UPDATE a 0 by mistake therefore changes the whole rowset instead of nothing.
SQLRETURN SQL_API SQLSetPos(SQLHSTMT hstmt, SQLSETPOSIROW irow, SQLUSMALLINT fOption, SQLUSMALLINT fLock)
{
    VOSTREL_FORWARD(DriverManager, SQLSetPos)(hstmt, irow, fOption, fLock);
}

// crowKeyset is signed since the cursor types are given as constants of zero and below, while a
// positive number is the size of the keyset.
SQLRETURN SQL_API SQLSetScrollOptions(SQLHSTMT hstmt, SQLUSMALLINT fConcurrency, SQLLEN crowKeyset,
                                      SQLUSMALLINT crowRowset)
{
    VOSTREL_FORWARD(DriverManager, SQLSetScrollOptions)(hstmt, fConcurrency, crowKeyset, crowRowset);
}

// For some attributes Value is an address the library keeps, such as the variable that receives
// the number of rows fetched. It is written at later fetches, so a local variable must not go out
// of scope while the statement still uses it.
SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                 SQLINTEGER StringLength)
{
    VOSTREL_FORWARD(DriverManager, SQLSetStmtAttr)(StatementHandle, Attribute, Value, StringLength);
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT hstmt, SQLINTEGER fAttribute, SQLPOINTER rgbValue, SQLINTEGER cbValueMax)
{
    VOSTREL_FORWARD(DriverManager, SQLSetStmtAttrW)(hstmt, fAttribute, rgbValue, cbValueMax);
}

SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT StatementHandle, SQLUSMALLINT Option, SQLULEN Value)
{
    VOSTREL_FORWARD(DriverManager, SQLSetStmtOption)(StatementHandle, Option, Value);
}

SQLRETURN SQL_API SQLSetStmtOptionA(SQLHSTMT hstmt, SQLUSMALLINT fOption, SQLULEN vParam)
{
    VOSTREL_FORWARD(DriverManager, SQLSetStmtOptionA)(hstmt, fOption, vParam);
}

// IdentifierType, Scope and Nullable are all SQLUSMALLINT, one before the names and two after
// them. Scope and Nullable stand side by side and could be swapped without an error from the
// compiler.
SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType, SQLCHAR* CatalogName,
                                    SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2,
                                    SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Scope,
                                    SQLUSMALLINT Nullable)
{
    VOSTREL_FORWARD(DriverManager, SQLSpecialColumns)
    (StatementHandle, IdentifierType, CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, Scope,
     Nullable);
}

SQLRETURN SQL_API SQLSpecialColumnsA(SQLHSTMT hstmt, SQLUSMALLINT fColType, SQLCHAR* szCatalogName,
                                     SQLSMALLINT cbCatalogName, SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName,
                                     SQLCHAR* szTableName, SQLSMALLINT cbTableName, SQLUSMALLINT fScope,
                                     SQLUSMALLINT fNullable)
{
    VOSTREL_FORWARD(DriverManager, SQLSpecialColumnsA)
    (hstmt, fColType, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, fScope,
     fNullable);
}

SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT hstmt, SQLUSMALLINT fColType, SQLWCHAR* szCatalogName,
                                     SQLSMALLINT cbCatalogName, SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName,
                                     SQLWCHAR* szTableName, SQLSMALLINT cbTableName, SQLUSMALLINT fScope,
                                     SQLUSMALLINT fNullable)
{
    VOSTREL_FORWARD(DriverManager, SQLSpecialColumnsW)
    (hstmt, fColType, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, fScope,
     fNullable);
}

// The last argument is called Reserved here and fAccuracy in the two variants below. The names
// come from the header's declarations; position and type are the same, and the value is handed on
// either way.
SQLRETURN SQL_API SQLStatistics(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                SQLSMALLINT NameLength3, SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
{
    VOSTREL_FORWARD(DriverManager, SQLStatistics)
    (StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, Unique, Reserved);
}

SQLRETURN SQL_API SQLStatisticsA(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                 SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szTableName,
                                 SQLSMALLINT cbTableName, SQLUSMALLINT fUnique, SQLUSMALLINT fAccuracy)
{
    VOSTREL_FORWARD(DriverManager, SQLStatisticsA)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, fUnique, fAccuracy);
}

SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                 SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLWCHAR* szTableName,
                                 SQLSMALLINT cbTableName, SQLUSMALLINT fUnique, SQLUSMALLINT fAccuracy)
{
    VOSTREL_FORWARD(DriverManager, SQLStatisticsW)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, fUnique, fAccuracy);
}

// Three pairs of name and length, with the same types as in SQLPrimaryKeys and SQLProcedures. Here
// the answer has a row for each privilege on a table, so one table can appear many times.
SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                     SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szTableName,
                                     SQLSMALLINT cbTableName)
{
    VOSTREL_FORWARD(DriverManager, SQLTablePrivileges)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName);
}

SQLRETURN SQL_API SQLTablePrivilegesA(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                      SQLCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR* szTableName,
                                      SQLSMALLINT cbTableName)
{
    VOSTREL_FORWARD(DriverManager, SQLTablePrivilegesA)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName);
}

SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName,
                                      SQLWCHAR* szSchemaName, SQLSMALLINT cbSchemaName, SQLWCHAR* szTableName,
                                      SQLSMALLINT cbTableName)
{
    VOSTREL_FORWARD(DriverManager, SQLTablePrivilegesW)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName);
}

// TableType is not one name but a list separated by commas, such as TABLE,VIEW, and a null pointer
// leaves the type open. The names before it are search patterns, so an underscore in a table name
// matches any character unless it is escaped.
SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                            SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3,
                            SQLCHAR* TableType, SQLSMALLINT NameLength4)
{
    VOSTREL_FORWARD(DriverManager, SQLTables)
    (StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, TableType,
     NameLength4);
}

SQLRETURN SQL_API SQLTablesA(SQLHSTMT hstmt, SQLCHAR* szCatalogName, SQLSMALLINT cbCatalogName, SQLCHAR* szSchemaName,
                             SQLSMALLINT cbSchemaName, SQLCHAR* szTableName, SQLSMALLINT cbTableName,
                             SQLCHAR* szTableType, SQLSMALLINT cbTableType)
{
    VOSTREL_FORWARD(DriverManager, SQLTablesA)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, szTableType,
     cbTableType);
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT hstmt, SQLWCHAR* szCatalogName, SQLSMALLINT cbCatalogName, SQLWCHAR* szSchemaName,
                             SQLSMALLINT cbSchemaName, SQLWCHAR* szTableName, SQLSMALLINT cbTableName,
                             SQLWCHAR* szTableType, SQLSMALLINT cbTableType)
{
    VOSTREL_FORWARD(DriverManager, SQLTablesW)
    (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName, szTableName, cbTableName, szTableType,
     cbTableType);
}

// If ConnectionHandle is given the transaction ends on that connection; with a null connection it
// ends on those of the environment. Here the forwarders to the driver manager stop, and those
// below pass Installer to the macro instead.
SQLRETURN SQL_API SQLTransact(SQLHENV EnvironmentHandle, SQLHDBC ConnectionHandle, SQLUSMALLINT CompletionType)
{
    VOSTREL_FORWARD(DriverManager, SQLTransact)(EnvironmentHandle, ConnectionHandle, CompletionType);
}

// The installer's functions return an int that is nonzero on success, the opposite of SQLRETURN,
// where SQL_SUCCESS is 0. The forwarders hand both kinds back unchanged, so a test written for one
// half of this file is wrong for the other. lpszAttributes is a list of "keyword=value" strings,
// each with a terminator, and one more null at the end.
int INSTAPI SQLConfigDataSource(HWND hwndParent, WORD fRequest, LPCSTR lpszDriver, LPCSTR lpszAttributes)
{
    // With Installer as the first argument, the first call opens the second library. If several of
    // these functions are used, they share that one handle and each looks up its own name.
    VOSTREL_FORWARD(Installer, SQLConfigDataSource)(hwndParent, fRequest, lpszDriver, lpszAttributes);
}

int INSTAPI SQLConfigDataSourceW(HWND hwndParent, WORD fRequest, LPCWSTR lpszDriver, LPCWSTR lpszAttributes)
{
    VOSTREL_FORWARD(Installer, SQLConfigDataSourceW)(hwndParent, fRequest, lpszDriver, lpszAttributes);
}

// lpszMsg may be left short if cbMsgMax is too small, and pcbMsgOut tells how long the message is.
// The sizes are WORD, 16 bits without a sign, where the driver manager's functions use
// SQLSMALLINT.
int INSTAPI SQLConfigDriver(HWND hwndParent, WORD fRequest, LPCSTR lpszDriver, LPCSTR lpszArgs, LPSTR lpszMsg,
                            WORD cbMsgMax, WORD* pcbMsgOut)
{
    VOSTREL_FORWARD(Installer, SQLConfigDriver)
    (hwndParent, fRequest, lpszDriver, lpszArgs, lpszMsg, cbMsgMax, pcbMsgOut);
}

int INSTAPI SQLConfigDriverW(HWND hwndParent, WORD fRequest, LPCWSTR lpszDriver, LPCWSTR lpszArgs, LPWSTR lpszMsg,
                             WORD cbMsgMax, WORD* pcbMsgOut)
{
    VOSTREL_FORWARD(Installer, SQLConfigDriverW)
    (hwndParent, fRequest, lpszDriver, lpszArgs, lpszMsg, cbMsgMax, pcbMsgOut);
}

int INSTAPI SQLCreateDataSource(HWND hwndParent, LPCSTR lpszDSN)
{
    VOSTREL_FORWARD(Installer, SQLCreateDataSource)(hwndParent, lpszDSN);
}

int INSTAPI SQLCreateDataSourceW(HWND hwndParent, LPCWSTR lpszDSN)
{
    VOSTREL_FORWARD(Installer, SQLCreateDataSourceW)(hwndParent, lpszDSN);
}

// The names are written one after another, each with its terminator, and a further null closes the
// list. The names "ab" and "c" need 3 + 2 + 1 = 6 characters of room. As cbBufMax is a WORD, at
// most 65535 can be offered.
int INSTAPI SQLGetAvailableDrivers(LPCSTR lpszInfFile, LPSTR lpszBuf, WORD cbBufMax, WORD* pcbBufOut)
{
    VOSTREL_FORWARD(Installer, SQLGetAvailableDrivers)(lpszInfFile, lpszBuf, cbBufMax, pcbBufOut);
}

int INSTAPI SQLGetAvailableDriversW(LPCWSTR lpszInfFile, LPWSTR lpszBuf, WORD cbBufMax, WORD* pcbBufOut)
{
    VOSTREL_FORWARD(Installer, SQLGetAvailableDriversW)(lpszInfFile, lpszBuf, cbBufMax, pcbBufOut);
}

int INSTAPI SQLGetConfigMode(UWORD* pwConfigMode) { VOSTREL_FORWARD(Installer, SQLGetConfigMode)(pwConfigMode); }

int INSTAPI SQLGetInstalledDrivers(LPSTR lpszBuf, WORD cbBufMax, WORD* pcbBufOut)
{
    VOSTREL_FORWARD(Installer, SQLGetInstalledDrivers)(lpszBuf, cbBufMax, pcbBufOut);
}

// The list has the same layout in wide characters, and the size counts characters: the 6 of the
// example above are 12 bytes in 16-bit units.
int INSTAPI SQLGetInstalledDriversW(LPWSTR lpszBuf, WORD cbBufMax, WORD* pcbBufOut)
{
    VOSTREL_FORWARD(Installer, SQLGetInstalledDriversW)(lpszBuf, cbBufMax, pcbBufOut);
}

// The result is the number of characters copied, not a yes or no: 0 can just mean an empty value.
// If the entry is not found, lpszDefault is copied to the buffer, so a caller that must tell the
// two cases apart needs a default that cannot be a real value.
int INSTAPI SQLGetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszRetBuffer,
                                       int cbRetBuffer, LPCSTR lpszFilename)
{
    VOSTREL_FORWARD(Installer, SQLGetPrivateProfileString)
    (lpszSection, lpszEntry, lpszDefault, lpszRetBuffer, cbRetBuffer, lpszFilename);
}

int INSTAPI SQLGetPrivateProfileStringW(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault,
                                        LPWSTR lpszRetBuffer, int cbRetBuffer, LPCWSTR lpszFilename)
{
    VOSTREL_FORWARD(Installer, SQLGetPrivateProfileStringW)
    (lpszSection, lpszEntry, lpszDefault, lpszRetBuffer, cbRetBuffer, lpszFilename);
}

// Two texts come back, each with its own room and length: the name behind lpszName and the path
// behind lpszPath. The two WORD sizes and the two WORD pointers have equal types, so each triple
// must be kept together when arguments are moved.
int INSTAPI SQLGetTranslator(HWND hwnd, LPSTR lpszName, WORD cbNameMax, WORD* pcbNameOut, LPSTR lpszPath,
                             WORD cbPathMax, WORD* pcbPathOut, DWORD* pvOption)
{
    VOSTREL_FORWARD(Installer, SQLGetTranslator)
    (hwnd, lpszName, cbNameMax, pcbNameOut, lpszPath, cbPathMax, pcbPathOut, pvOption);
}

int INSTAPI SQLGetTranslatorW(HWND hwnd, LPWSTR lpszName, WORD cbNameMax, WORD* pcbNameOut, LPWSTR lpszPath,
                              WORD cbPathMax, WORD* pcbPathOut, DWORD* pvOption)
{
    VOSTREL_FORWARD(Installer, SQLGetTranslatorW)
    (hwnd, lpszName, cbNameMax, pcbNameOut, lpszPath, cbPathMax, pcbPathOut, pvOption);
}

int INSTAPI SQLInstallDriver(LPCSTR lpszInfFile, LPCSTR lpszDriver, LPSTR lpszPath, WORD cbPathMax, WORD* pcbPathOut)
{
    VOSTREL_FORWARD(Installer, SQLInstallDriver)(lpszInfFile, lpszDriver, lpszPath, cbPathMax, pcbPathOut);
}

// fRequest tells an inquiry from the real installation, so a caller can first learn the path in
// lpszPathOut and then install. The usage count is written to lpdwUsageCount, as installing a
// driver again raises a count.
int INSTAPI SQLInstallDriverEx(LPCSTR lpszDriver, LPCSTR lpszPathIn, LPSTR lpszPathOut, WORD cbPathOutMax,
                               WORD* pcbPathOut, WORD fRequest, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLInstallDriverEx)
    (lpszDriver, lpszPathIn, lpszPathOut, cbPathOutMax, pcbPathOut, fRequest, lpdwUsageCount);
}

int INSTAPI SQLInstallDriverExW(LPCWSTR lpszDriver, LPCWSTR lpszPathIn, LPWSTR lpszPathOut, WORD cbPathOutMax,
                                WORD* pcbPathOut, WORD fRequest, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLInstallDriverExW)
    (lpszDriver, lpszPathIn, lpszPathOut, cbPathOutMax, pcbPathOut, fRequest, lpdwUsageCount);
}

int INSTAPI SQLInstallDriverManager(LPSTR lpszPath, WORD cbPathMax, WORD* pcbPathOut)
{
    VOSTREL_FORWARD(Installer, SQLInstallDriverManager)(lpszPath, cbPathMax, pcbPathOut);
}

int INSTAPI SQLInstallDriverManagerW(LPWSTR lpszPath, WORD cbPathMax, WORD* pcbPathOut)
{
    VOSTREL_FORWARD(Installer, SQLInstallDriverManagerW)(lpszPath, cbPathMax, pcbPathOut);
}

int INSTAPI SQLInstallDriverW(LPCWSTR lpszInfFile, LPCWSTR lpszDriver, LPWSTR lpszPath, WORD cbPathMax,
                              WORD* pcbPathOut)
{
    VOSTREL_FORWARD(Installer, SQLInstallDriverW)(lpszInfFile, lpszDriver, lpszPath, cbPathMax, pcbPathOut);
}

int INSTAPI SQLInstallODBC(HWND hwndParent, LPCSTR lpszInfFile, LPCSTR lpszSrcPath, LPCSTR lpszDrivers)
{
    VOSTREL_FORWARD(Installer, SQLInstallODBC)(hwndParent, lpszInfFile, lpszSrcPath, lpszDrivers);
}

int INSTAPI SQLInstallODBCW(HWND hwndParent, LPCWSTR lpszInfFile, LPCWSTR lpszSrcPath, LPCWSTR lpszDrivers)
{
    VOSTREL_FORWARD(Installer, SQLInstallODBCW)(hwndParent, lpszInfFile, lpszSrcPath, lpszDrivers);
}

// This takes lpszInfFile first and then the seven arguments of SQLInstallTranslatorEx. The latter,
// in turn, has the same types as SQLInstallDriverEx, so giving one name for the other to the macro
// would compile and register the wrong kind of thing.
int INSTAPI SQLInstallTranslator(LPCSTR lpszInfFile, LPCSTR lpszTranslator, LPCSTR lpszPathIn, LPSTR lpszPathOut,
                                 WORD cbPathOutMax, WORD* pcbPathOut, WORD fRequest, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLInstallTranslator)
    (lpszInfFile, lpszTranslator, lpszPathIn, lpszPathOut, cbPathOutMax, pcbPathOut, fRequest, lpdwUsageCount);
}

int INSTAPI SQLInstallTranslatorEx(LPCSTR lpszTranslator, LPCSTR lpszPathIn, LPSTR lpszPathOut, WORD cbPathOutMax,
                                   WORD* pcbPathOut, WORD fRequest, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLInstallTranslatorEx)
    (lpszTranslator, lpszPathIn, lpszPathOut, cbPathOutMax, pcbPathOut, fRequest, lpdwUsageCount);
}

int INSTAPI SQLInstallTranslatorExW(LPCWSTR lpszTranslator, LPCWSTR lpszPathIn, LPWSTR lpszPathOut, WORD cbPathOutMax,
                                    WORD* pcbPathOut, WORD fRequest, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLInstallTranslatorExW)
    (lpszTranslator, lpszPathIn, lpszPathOut, cbPathOutMax, pcbPathOut, fRequest, lpdwUsageCount);
}

int INSTAPI SQLInstallTranslatorW(LPCWSTR lpszInfFile, LPCWSTR lpszTranslator, LPCWSTR lpszPathIn, LPWSTR lpszPathOut,
                                  WORD cbPathOutMax, WORD* pcbPathOut, WORD fRequest, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLInstallTranslatorW)
    (lpszInfFile, lpszTranslator, lpszPathIn, lpszPathOut, cbPathOutMax, pcbPathOut, fRequest, lpdwUsageCount);
}

// This is the exception among the installer's functions: it returns a SQLRETURN, so 0 is success.
// The installer has no handles, and its errors are read by number, with iError from 1 until the
// result is SQL_NO_DATA. SQLGetDiagRec knows nothing of them.
SQLRETURN SQL_API SQLInstallerError(WORD iError, DWORD* pfErrorCode, LPSTR lpszErrorMsg, WORD cbErrorMsgMax,
                                    WORD* pcbErrorMsg)
{
    VOSTREL_FORWARD(Installer, SQLInstallerError)(iError, pfErrorCode, lpszErrorMsg, cbErrorMsgMax, pcbErrorMsg);
}

SQLRETURN SQL_API SQLInstallerErrorW(WORD iError, DWORD* pfErrorCode, LPWSTR lpszErrorMsg, WORD cbErrorMsgMax,
                                     WORD* pcbErrorMsg)
{
    VOSTREL_FORWARD(Installer, SQLInstallerErrorW)(iError, pfErrorCode, lpszErrorMsg, cbErrorMsgMax, pcbErrorMsg);
}

int INSTAPI SQLManageDataSources(HWND hwndParent) { VOSTREL_FORWARD(Installer, SQLManageDataSources)(hwndParent); }

// The posted error goes into the list that SQLInstallerError reads. Both forwarders must go to the
// same loaded library for that, which the shared handle in Installer() sees to.
SQLRETURN SQL_API SQLPostInstallerError(DWORD dwErrorCode, LPCSTR lpszErrMsg)
{
    VOSTREL_FORWARD(Installer, SQLPostInstallerError)(dwErrorCode, lpszErrMsg);
}

SQLRETURN SQL_API SQLPostInstallerErrorW(DWORD dwErrorCode, LPCWSTR lpszErrorMsg)
{
    VOSTREL_FORWARD(Installer, SQLPostInstallerErrorW)(dwErrorCode, lpszErrorMsg);
}

// The file comes first, then section, key and the buffer for the value. cbString is the buffer's
// room as a WORD, and pcbString receives the length of the value.
int INSTAPI SQLReadFileDSN(LPCSTR lpszFileName, LPCSTR lpszAppName, LPCSTR lpszKeyName, LPSTR lpszString, WORD cbString,
                           WORD* pcbString)
{
    VOSTREL_FORWARD(Installer, SQLReadFileDSN)(lpszFileName, lpszAppName, lpszKeyName, lpszString, cbString, pcbString);
}

int INSTAPI SQLReadFileDSNW(LPCWSTR lpszFileName, LPCWSTR lpszAppName, LPCWSTR lpszKeyName, LPWSTR lpszString,
                            WORD cbString, WORD* pcbString)
{
    VOSTREL_FORWARD(Installer, SQLReadFileDSNW)
    (lpszFileName, lpszAppName, lpszKeyName, lpszString, cbString, pcbString);
}

int INSTAPI SQLRemoveDSNFromIni(LPCSTR lpszDSN) { VOSTREL_FORWARD(Installer, SQLRemoveDSNFromIni)(lpszDSN); }

int INSTAPI SQLRemoveDSNFromIniW(LPCWSTR lpszDSN) { VOSTREL_FORWARD(Installer, SQLRemoveDSNFromIniW)(lpszDSN); }

// There are no arguments, but the empty parentheses after the macro are needed: they are what
// calls real. Without them the function would try to return the pointer as an int.
int INSTAPI SQLRemoveDefaultDataSource(void) { VOSTREL_FORWARD(Installer, SQLRemoveDefaultDataSource)(); }

// fRemoveDSN decides whether the data sources that use the driver go too. Removing lowers the
// usage count, which comes back in lpdwUsageCount, and a driver that is still counted stays
// registered.
int INSTAPI SQLRemoveDriver(LPCSTR lpszDriver, int fRemoveDSN, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLRemoveDriver)(lpszDriver, fRemoveDSN, lpdwUsageCount);
}

int INSTAPI SQLRemoveDriverManager(LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLRemoveDriverManager)(lpdwUsageCount);
}

int INSTAPI SQLRemoveDriverW(LPCWSTR lpszDriver, int fRemoveDSN, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLRemoveDriverW)(lpszDriver, fRemoveDSN, lpdwUsageCount);
}

int INSTAPI SQLRemoveTranslator(LPCSTR lpszTranslator, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLRemoveTranslator)(lpszTranslator, lpdwUsageCount);
}

int INSTAPI SQLRemoveTranslatorW(LPCWSTR lpszTranslator, LPDWORD lpdwUsageCount)
{
    VOSTREL_FORWARD(Installer, SQLRemoveTranslatorW)(lpszTranslator, lpdwUsageCount);
}

// The mode says whether later installer calls work on the user's data sources, the system's or
// both. It is held in the library and not per caller, so code that changes it should read the old
// value with SQLGetConfigMode and put it back afterwards.
int INSTAPI SQLSetConfigMode(UWORD wConfigMode) { VOSTREL_FORWARD(Installer, SQLSetConfigMode)(wConfigMode); }

// This checks the form of the name, its length and characters, and not whether such a data source
// exists. Nonzero means that the name can be used.
int INSTAPI SQLValidDSN(LPCSTR lpszDSN) { VOSTREL_FORWARD(Installer, SQLValidDSN)(lpszDSN); }

int INSTAPI SQLValidDSNW(LPCWSTR lpszDSN) { VOSTREL_FORWARD(Installer, SQLValidDSNW)(lpszDSN); }

int INSTAPI SQLWriteDSNToIni(LPCSTR lpszDSN, LPCSTR lpszDriver)
{
    VOSTREL_FORWARD(Installer, SQLWriteDSNToIni)(lpszDSN, lpszDriver);
}

int INSTAPI SQLWriteDSNToIniW(LPCWSTR lpszDSN, LPCWSTR lpszDriver)
{
    VOSTREL_FORWARD(Installer, SQLWriteDSNToIniW)(lpszDSN, lpszDriver);
}

// All four arguments are LPCSTR, as in SQLWritePrivateProfileString, but the order differs: the
// file name is first here and last there. Arguments copied from one call to the other would
// compile and write the wrong section into the wrong file.
int INSTAPI SQLWriteFileDSN(LPCSTR lpszFileName, LPCSTR lpszAppName, LPCSTR lpszKeyName, LPCSTR lpszString)
{
    VOSTREL_FORWARD(Installer, SQLWriteFileDSN)(lpszFileName, lpszAppName, lpszKeyName, lpszString);
}

int INSTAPI SQLWriteFileDSNW(LPCWSTR lpszFileName, LPCWSTR lpszAppName, LPCWSTR lpszKeyName, LPCWSTR lpszString)
{
    VOSTREL_FORWARD(Installer, SQLWriteFileDSNW)(lpszFileName, lpszAppName, lpszKeyName, lpszString);
}

// This writes one entry, and a null lpszString removes the entry instead. An empty string is thus
// not the same as null: the first keeps the key with no value, the second takes the key away.
int INSTAPI SQLWritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFilename)
{
    VOSTREL_FORWARD(Installer, SQLWritePrivateProfileString)(lpszSection, lpszEntry, lpszString, lpszFilename);
}

int INSTAPI SQLWritePrivateProfileStringW(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszString,
                                          LPCWSTR lpszFilename)
{
    VOSTREL_FORWARD(Installer, SQLWritePrivateProfileStringW)(lpszSection, lpszEntry, lpszString, lpszFilename);
}

// The path is written into fileName, whose size is not passed, so the caller must bring a buffer
// that holds a full file path. INSTAPI in this definition must add nothing to the type, since the
// declaration at the top of the file is written without it.
int INSTAPI _odbcinst_SystemINI(char* fileName, int verify)
{
    VOSTREL_FORWARD(Installer, _odbcinst_SystemINI)(fileName, verify);
}

int INSTAPI _odbcinst_UserINI(char* fileName, int verify)
{
    // Here decltype reads the type from the declaration at the top of the file. The text used for
    // the lookup keeps the leading underscore, as the macro takes the name letter for letter.
    VOSTREL_FORWARD(Installer, _odbcinst_UserINI)(fileName, verify);
}
