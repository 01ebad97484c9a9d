// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data sources and drivers the ODBC driver manager knows, and on
// unixODBC the user's and the system's data source files, read and written
// so that everything else in them stays as it was.
#include "workbench/datasources/IniText.h"
#include "workbench/engine/Engines.h"

#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

class TDatabase;

// One data source as the driver manager lists it (SQLDataSources): user
// ones first, then system ones, each in the driver manager's order. The
// description is the data source's own "Description" where it has one,
// else what the driver manager gives (unixODBC: the driver's name).
struct DataSourceName {
    std::string name;
    std::string description;
    bool system = false;
};
std::vector<DataSourceName> ListDataSources();

// The engines the data source window has a form for: the rows of the
// engine table with a driver (Other: a driver it knows nothing of).
using DriverFamily = DbmsKind;

// What the form of a driver family edits, from its row of the engine table:
// the names of its connection options (empty where the driver has none) and
// the options this program relies on to read large results a block at a
// time, with the values set for new data sources.
struct DriverForm {
    DriverFamily family = DriverFamily::Other;
    std::string serverKey;
    std::string portKey;
    std::string databaseKey;
    IniEntries streaming;
    // Where a user name and password are kept when the user asks for it
    // (empty: the driver takes none, as SQLite's).
    std::string userKey;
    std::string passwordKey;
    // The window's captions (UTF-8) and whether the database is a file.
    std::string databaseCaption;
    bool databaseIsFile = false;
    std::string streamingCaption;
};
// The family from the driver's name and its library file.
DriverFamily FamilyOfDriver(std::string_view name, std::string_view library);
const DriverForm& FormOf(DriverFamily family);

// A data source as the window's form shows it. others: every entry the
// form has no field for, in file order.
struct DataSourceFields {
    std::string description;
    std::string driver;
    std::string server;
    std::string port;
    std::string database;
    bool streaming = false; // every streaming option of the family is set
    std::string user;
    std::string password;
    IniEntries others;
};
// The fields of a data source's entries for its driver's family, and back:
// empty fields write no entry, the streaming options are written when
// streaming is on, the user name and password only when storeCredentials.
DataSourceFields SplitOptions(const IniEntries& entries, DriverFamily family);
IniEntries ComposeOptions(const DataSourceFields& fields, DriverFamily family, bool storeCredentials);

// Connects db to the driver with these options (a "Driver" entry among
// them) and the user name and password given, without a data source of that
// name; the work runs on db's engine thread. Throws the driver's error.
void TestConnection(TDatabase& db, const IniEntries& options, std::string_view user, std::string_view password);

struct DriverInfo {
    std::string name;
    std::string library;
};

struct DataSourceInfo {
    std::string name;
    std::string driver;
    std::string description;
    bool system = false;
    // The file holding it may be written by this process.
    bool writable = false;
};

#ifndef _WIN32
// The data source files of unixODBC, read and changed through IniText; the
// files' names and the drivers come from unixODBC's installer library. A
// file is replaced as a whole (a new file renamed over it) with the old
// file's mode; a new user file is readable by its owner alone.
class DataSourceRegistry {
public:
    // The files the driver manager uses ($ODBCINI, $ODBCSYSINI and its defaults).
    DataSourceRegistry();
    DataSourceRegistry(std::string userFile, std::string systemFile);

    const std::string& UserFile() const { return userFile_; }
    const std::string& SystemFile() const { return systemFile_; }

    // User data sources, then system ones. Throws when a file exists but
    // cannot be read.
    std::vector<DataSourceInfo> List() const;
    // The entries of one data source, "Driver" and "Description" among them.
    IniEntries Options(std::string_view name, bool system) const;
    // The drivers of odbcinst.ini.
    std::vector<DriverInfo> Drivers() const;
    // Writes a data source: oldName empty adds one (a name in use is
    // refused), else that one is replaced, renamed when name differs.
    void Save(std::string_view oldName, std::string_view name, const IniEntries& options, bool system = false);
    void Remove(std::string_view name, bool system = false);

private:
    IniText Read(const std::string& file) const;
    void Write(const std::string& file, const IniText& text) const;
    const std::string& FileOf(bool system) const { return system ? systemFile_ : userFile_; }

    std::string userFile_;
    std::string systemFile_;
};
#endif

} // namespace vostrel
