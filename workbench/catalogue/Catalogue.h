// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue of the connected database as completion needs it: the names
// of the tables and views, read once after a connect, and the columns of a
// table, read the first time they are asked for. Everything is read on the
// catalogue's own connection and thread (CatalogueNames.h), never
// while the caller waits and never in the way of the user's statements; the
// answers come back through the owner's deliver function (the window queues
// them to its own thread). What was read from one connection is dropped when
// it ends.
#include "workbench/catalogue/CatalogueNames.h"
#include "workbench/engine/Database.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostrel {

class Catalogue {
public:
    // Runs a function later on the owner's thread. Called on the reading thread.
    using Deliver = std::function<void(std::function<void()>)>;

    // Bounds of what is read: a database with more tables offers the first
    // ones the driver lists.
    static constexpr std::size_t kMaxTables = 200000;
    static constexpr std::size_t kMaxColumns = 5000;

    Catalogue(TDatabase& db, Deliver deliver);
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Follows the connection: drops what was read from an earlier one and
    // asks for the tables of the one now open. Cheap when nothing changed.
    void Sync();

    // The tables and views read so far, sorted without regard to ASCII case.
    const std::vector<std::string>& Tables() const { return tables_; }
    bool TablesRead() const { return tablesRead_; }
    // The same tables with where they are, in the same order.
    const std::vector<TableName>& TablePlaces() const { return places_; }
    // The tables of Tables() whose names hold part without regard to ASCII
    // case, by their places in it, in its order: of all of them, or of those
    // at the places among gives (what a shorter part matched). Each found
    // with the byte offset of the match in its name.
    struct Found {
        std::uint32_t index;
        std::uint32_t offset;
    };
    std::vector<Found> TablesContaining(std::string_view part, const std::vector<Found>* among = nullptr) const;
    // Counts the table lists that arrived: a reader of Tables() knows when to look again.
    std::uint64_t TablesSerial() const { return tablesSerial_; }
    // Those of Tables() that start with prefix without regard to ASCII case, at most max.
    std::vector<std::string> TablesStartingWith(std::string_view prefix, std::size_t max) const;
    // The table as the catalogue spells it, found without regard to ASCII case; empty when unknown.
    std::string FindTable(std::string_view name) const;
    // The columns of a table of Tables(), in schema when the table was named
    // with one (empty: without); null while they are being read (the first
    // ask starts the read). A read that failed is started again by the next ask.
    const std::vector<std::string>* Columns(const std::string& schema, const std::string& table);

    // Called on the owner's thread when tables or columns have arrived.
    std::function<void()> Changed;

private:
    // What the reading thread hands back: applied on the owner's thread, unless
    // the catalogue is gone or follows another connection by then; apply
    // says whether there is something new to tell.
    static std::function<void()> Answer(std::weak_ptr<Catalogue*> self, std::uint64_t serial,
                                        std::function<bool(Catalogue&)> apply);

    TDatabase& db_;
    Deliver deliver_;
    // Answers for a catalogue that is gone are dropped.
    std::shared_ptr<Catalogue*> self_;
    std::uint64_t serial_ = 0; // the connection read from; 0 for none
    std::vector<std::string> tables_;
    std::vector<TableName> places_;
    // The names in lower case (ASCII), made on the reading thread: a search costs no folding.
    std::vector<std::string> folded_;
    bool tablesRead_ = false;
    std::uint64_t tablesSerial_ = 0;
    // By schema and table; no value while the columns are being read.
    std::map<std::pair<std::string, std::string>, std::optional<std::vector<std::string>>> columns_;
};

} // namespace vostrel
