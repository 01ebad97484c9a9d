// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/datasources/DataSources.h"

#include "systools/Ascii.h"
#include "systools/Exception.h"
#include "systools/StagedFile.h"
#include "workbench/engine/ConnectionString.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/OdbcSupport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#ifndef _WIN32
#include <odbcinst.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// unixODBC's installer library names the files it reads with these; they
// are exported but declared only in a header that needs unixODBC's private ones.
extern "C" int _odbcinst_UserINI(char* fileName, int verify);
extern "C" int _odbcinst_SystemINI(char* fileName, int verify);
#endif

namespace vostrel {

namespace {

// The first entry of that name counts. A missing entry and an empty value both give an empty text,
// which the checks for a driver below rely on.
std::string ValueOf(const IniEntries& entries, std::string_view name)
{
    for (const auto& [key, value] : entries) {
        if (EqualIgnoringAsciiCase(key, name))
            return value;
    }
    return {};
}

} // namespace

std::vector<DataSourceName> ListDataSources()
{
    std::vector<DataSourceName> list;
    // An environment of its own: listing is no connection's work.
    odbc::Handle env(SQL_HANDLE_ENV, SQLHANDLE{});
    // Refused, the listing below finds nothing: no data source to offer is no failure.
    odbc::SetAttribute(env, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3, "SQL_ATTR_ODBC_VERSION", odbc::Need::Optional);
    // Two passes, because the driver manager does not say of an entry whether it is the user's or
    // the system's: that is known only from where the listing was started.
    for (const SQLUSMALLINT first : {SQLUSMALLINT(SQL_FETCH_FIRST_USER), SQLUSMALLINT(SQL_FETCH_FIRST_SYSTEM)}) {
        SQLUSMALLINT direction = first;
        for (;;) {
            SQLWCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1] = {};
            SQLWCHAR description[1024] = {};
            SQLSMALLINT nameLength = 0, descriptionLength = 0;
            const SQLRETURN rc =
                odbc::Trace(SQLDataSourcesW(env.get(), direction, name, SQLSMALLINT(std::size(name)), &nameLength,
                                            description, SQLSMALLINT(std::size(description)), &descriptionLength),
                            "SQLDataSources", SQL_HANDLE_ENV, env.get());
            // The end of the list and an error both stop this pass; what was found so far is kept.
            if (!odbc::Succeeded(rc))
                break;
            direction = SQL_FETCH_NEXT;
            DataSourceName entry;
            // The length reported is that of the full name, even when it was cut to fit, so it is
            // limited to what the buffer holds besides its terminator.
            entry.name = odbc::Narrow(name, std::min<std::size_t>(nameLength, std::size(name) - 1));
            entry.description =
                odbc::Narrow(description, std::min<std::size_t>(descriptionLength, std::size(description) - 1));
            entry.system = first == SQL_FETCH_FIRST_SYSTEM;
#ifndef _WIN32
            // unixODBC describes a data source by its driver's name; the
            // data source's own description says more.
            char own[1024] = {};
            // With an empty default, a data source without a description of its own gives 0 and
            // keeps the driver manager's text.
            if (SQLGetPrivateProfileString(entry.name.c_str(), "Description", "", own, int(sizeof own), "odbc.ini") >
                    0 &&
                own[0] != '\0')
                entry.description = own;
#endif
            list.push_back(std::move(entry));
        }
    }
    return list;
}

DriverFamily FamilyOfDriver(std::string_view name, std::string_view library) { return EngineOfDriver(name, library); }

const DriverForm& FormOf(DriverFamily family)
{
    // Built at the first call and not changed afterwards, so the references FormOf returns stay
    // valid while the program runs.
    static const auto forms = [] {
        std::map<DbmsKind, DriverForm> made;
        for (const EngineRow& e : Engines()) {
            IniEntries streaming;
            for (const DriverOption& option : e.streaming)
                streaming.emplace_back(option.name, option.value);
            // The values go by position: a change in their order must be made in DriverForm as
            // well.
            made[e.kind] = {e.kind,
                            std::string(e.serverKey),
                            std::string(e.portKey),
                            std::string(e.databaseKey),
                            std::move(streaming),
                            std::string(e.userKey),
                            std::string(e.passwordKey),
                            std::string(e.databaseCaption),
                            e.databaseIsFile,
                            std::string(e.streamingCaption)};
        }
        return made;
    }();
    // A kind without a row in Engines() makes at() throw std::out_of_range.
    return forms.at(family);
}

// The counterpart of ComposeOptions: known keys go to their own fields, the rest to others, so
// that options the form does not know survive an edit.
DataSourceFields SplitOptions(const IniEntries& entries, DriverFamily family)
{
    const DriverForm& form = FormOf(family);
    DataSourceFields fields;
    std::size_t streamingSet = 0;
    for (const auto& entry : entries) {
        // Named copies of the pair: clang 14 cannot capture structured bindings.
        const std::string& name = entry.first;
        const std::string& value = entry.second;
        // An engine may have no key for a field, such as a port; the empty key must then match
        // nothing.
        const auto is = [&name](std::string_view key) { return !key.empty() && EqualIgnoringAsciiCase(name, key); };
        if (is("Description"))
            fields.description = value;
        else if (is("Driver"))
            fields.driver = value;
        else if (is(form.serverKey))
            fields.server = value;
        else if (is(form.portKey))
            fields.port = value;
        else if (is(form.databaseKey))
            fields.database = value;
        else if (is(form.userKey))
            fields.user = value;
        else if (is(form.passwordKey))
            fields.password = value;
        else {
            const auto streaming =
                std::find_if(form.streaming.begin(), form.streaming.end(), [&](const auto& e) { return is(e.first); });
            // A streaming option with another value than ours is an option of the user's.
            if (streaming != form.streaming.end() && streaming->second == value)
                ++streamingSet;
            else
                fields.others.emplace_back(name, value);
        }
    }
    // On only when the full set is there with our values: with two options, two matches switch it
    // on and one does not. An engine without streaming options never has it on.
    fields.streaming = !form.streaming.empty() && streamingSet == form.streaming.size();
    // Only some of them: the ones there stay as they are.
    if (!fields.streaming && streamingSet > 0) {
        // The loop above counted these without storing them; unless they are put back here, saving
        // the data source would lose them.
        for (const auto& e : form.streaming) {
            if (EqualIgnoringAsciiCase(ValueOf(entries, e.first), e.second))
                fields.others.push_back(e);
        }
    }
    return fields;
}

IniEntries ComposeOptions(const DataSourceFields& fields, DriverFamily family, bool storeCredentials)
{
    const DriverForm& form = FormOf(family);
    IniEntries entries;
    const auto add = [&entries](const std::string& key, const std::string& value) {
        // An empty field writes no entry, so clearing a field in the form removes its option.
        if (!key.empty() && !value.empty())
            entries.emplace_back(key, value);
    };
    add("Description", fields.description);
    add("Driver", fields.driver);
    add(form.serverKey, fields.server);
    add(form.portKey, fields.port);
    add(form.databaseKey, fields.database);
    if (fields.streaming) {
        for (const auto& [key, value] : form.streaming)
            add(key, value);
    }
    if (storeCredentials) {
        add(form.userKey, fields.user);
        add(form.passwordKey, fields.password);
    }
    for (const auto& other : fields.others) {
        const std::string& key = other.first;
        const std::string& value = other.second;
        // The form's fields were added first and win over an option of the same name in others;
        // among repeats in others the first stays. Unlike the fields, these keep an empty value.
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const auto& e) { return EqualIgnoringAsciiCase(e.first, key); });
        if (!taken && !key.empty())
            entries.emplace_back(key, value);
    }
    return entries;
}

void TestConnection(TDatabase& db, const IniEntries& options, std::string_view user, std::string_view password)
{
    IniEntries attributes;
    for (const auto& [name, value] : options) {
        // The description is no option of the driver.
        if (!EqualIgnoringAsciiCase(name, "Description"))
            attributes.emplace_back(name, value);
    }
    // Checked before db is touched, so its parameters stay as they were when no driver is chosen.
    if (ValueOf(attributes, "Driver").empty())
        throw Exception("Choose a driver first");
    // User and password are handed over as parameters of the connection, apart from the string
    // built from the attributes.
    db.Params.SetValue(kParamUserName, user);
    db.Params.SetValue(kParamPassword, password);
    db.ConnectToDriver(ConnectionString(attributes));
}

#ifndef _WIN32

namespace {

// An empty result means that the installer library named no file. The constructor refuses that for
// the user's file; for the system's, Read treats it as a file without sections.
std::string InstallerFile(int (*find)(char*, int))
{
    std::array<char, PATH_MAX + 1> buffer{};
    if (!find(buffer.data(), 0))
        return {};
    return buffer.data();
}

std::string ErrnoText(int error) { return std::strerror(error); }

} // namespace

DataSourceRegistry::DataSourceRegistry()
    : DataSourceRegistry(InstallerFile(_odbcinst_UserINI), InstallerFile(_odbcinst_SystemINI))
{}

DataSourceRegistry::DataSourceRegistry(std::string userFile, std::string systemFile)
    : userFile_(std::move(userFile)), systemFile_(std::move(systemFile))
{
    if (userFile_.empty())
        throw Exception("The driver manager names no user data source file: set ODBCINI to one (e.g. ~/.odbc.ini)");
}

IniText DataSourceRegistry::Read(const std::string& file) const
{
    struct stat st {};
    // A folder can be opened as a stream on Linux and would then look like an empty file. stat
    // follows links, so a link to a regular file passes.
    if (!file.empty() && stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Exception(file + " is not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // Taken at once, before another call can change errno.
        const int error = errno;
        // A file not there yet reads as empty, and the first Save creates it. Other errors must
        // throw: Save would otherwise write a file holding only the new section over one it could
        // not read.
        if (error == ENOENT || file.empty())
            return IniText();
        throw Exception("Cannot read " + file + ": " + ErrnoText(error));
    }
    std::ostringstream text;
    text << in.rdbuf();
    return IniText(text.str());
}

void DataSourceRegistry::Write(const std::string& file, const IniText& text) const
{
    // The file itself where it is a link, so that the link stays one; a file
    // that holds passwords is the owner's alone until the owner says otherwise.
    StagedFileOptions options;
    options.followLink = true;
    options.keepMode = true;
    options.owner = StagedFileOptions::Owner::Keep;
    options.newFileMode = 0600;
    SaveFile(file, text.Text(), options);
}

std::vector<DataSourceInfo> DataSourceRegistry::List() const
{
    std::vector<DataSourceInfo> list;
    for (const bool system : {false, true}) {
        const std::string& file = FileOf(system);
        const IniText text = Read(file);
        // The file is replaced through a new one beside it: its folder must
        // be writable, and the file itself where it exists.
        const std::size_t slash = file.rfind('/');
        // "/etc/odbc.ini" gives "/etc", "/odbc.ini" gives "/", and a bare "odbc.ini" the current
        // folder.
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        // errno is read only after the second access has failed, so it speaks of the file: one
        // that does not exist can still be created in a writable folder.
        const bool writable = access(folder.c_str(), W_OK) == 0 && (access(file.c_str(), W_OK) == 0 || errno == ENOENT);
        for (const std::string& name : text.Sections()) {
            // unixODBC's own sections are no data sources.
            if (EqualIgnoringAsciiCase(name, "ODBC") || EqualIgnoringAsciiCase(name, "ODBC Data Sources"))
                continue;
            const IniEntries entries = text.Entries(name);
            list.push_back({name, ValueOf(entries, "Driver"), ValueOf(entries, "Description"), system, writable});
        }
    }
    return list;
}

IniEntries DataSourceRegistry::Options(std::string_view name, bool system) const
{
    return Read(FileOf(system)).Entries(name);
}

std::vector<DriverInfo> DataSourceRegistry::Drivers() const
{
    std::vector<DriverInfo> drivers;
    std::vector<char> names(64 * 1024);
    // WORD has 16 bits: the 65535 passed below just fits, while the full 65536 would become 0. The
    // byte held back stays zero and ends the list in any case.
    WORD length = 0;
    if (!SQLGetInstalledDrivers(names.data(), WORD(names.size() - 1), &length))
        return drivers;
    // The names stand one after another, each with its own zero, and an empty name ends the list:
    // p moves on by the length and one.
    for (const char* p = names.data(); *p; p += std::strlen(p) + 1) {
        char library[PATH_MAX + 1] = {};
        SQLGetPrivateProfileString(p, "Driver", "", library, int(sizeof library), "ODBCINST.INI");
        drivers.push_back({p, library});
    }
    return drivers;
}

// Adds a data source when oldName is empty, else changes the one of that name. The file is read
// afresh and all checks come before Write, so a refusal leaves it as it was.
void DataSourceRegistry::Save(std::string_view oldName, std::string_view name, const IniEntries& options, bool system)
{
    const std::string& file = FileOf(system);
    IniText text = Read(file);
    // A new name that differs from the old one only in case is no clash with another data source:
    // "Sales" may become "sales".
    const bool renamed = oldName.empty() || !EqualIgnoringAsciiCase(oldName, name);
    if (renamed && text.HasSection(name))
        throw Exception("A data source named " + std::string(name) + " already exists in " + file);
    if (ValueOf(options, "Driver").empty())
        throw Exception("A data source needs a driver");
    // The section may have gone since the list was read, as other programs edit the same file.
    if (!oldName.empty() && !text.HasSection(oldName))
        throw Exception("No data source named " + std::string(oldName) + " in " + file);
    // Compared exactly, unlike above, so that a change of case alone is written too. Renaming
    // comes before SetSection, which then finds the section under its new name.
    if (!oldName.empty() && oldName != name)
        text.RenameSection(oldName, name);
    text.SetSection(name, options);
    Write(file, text);
}

// Like Save, works on a fresh copy of the file, so changes made by others since the last List are
// kept; an unknown name throws before anything is written.
void DataSourceRegistry::Remove(std::string_view name, bool system)
{
    const std::string& file = FileOf(system);
    IniText text = Read(file);
    if (!text.HasSection(name))
        throw Exception("No data source named " + std::string(name) + " in " + file);
    text.RemoveSection(name);
    Write(file, text);
}

#endif

} // namespace vostrel
