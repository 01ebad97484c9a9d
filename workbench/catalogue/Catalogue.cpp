// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/catalogue/Catalogue.h"

#include "systools/Ascii.h"
#include "workbench/catalogue/CatalogueNames.h"

#include <algorithm>

namespace vostrel {

// Keeps the table names and per-table column names of the connection now open. Sync sees a changed
// connection serial, drops every list and starts a table read; Columns starts a column read at the
// first ask. Both reads end in a closure made by Answer and passed to deliver, and it changes the
// members only while the catalogue lives and the serial still matches. tables_, places_ and
// folded_ share one order and length, so an index into one fits the others.
Catalogue::Catalogue(TDatabase& db, Deliver deliver)
    : db_(db), deliver_(std::move(deliver)), self_(std::make_shared<Catalogue*>(this))
{}

// self_ dies with the catalogue, so the weak pointer tells whether it is still there. Locking
// keeps only the pointer cell alive, not the catalogue itself: the closure must run on the thread
// that destroys the catalogue.
std::function<void()> Catalogue::Answer(std::weak_ptr<Catalogue*> self, std::uint64_t serial,
                                        std::function<bool(Catalogue&)> apply)
{
    return [self = std::move(self), serial, apply = std::move(apply)] {
        const auto alive = self.lock();
        if (!alive || (*alive)->serial_ != serial)
            return;
        Catalogue& catalogue = **alive;
        if (apply(catalogue) && catalogue.Changed)
            catalogue.Changed();
    };
}

void Catalogue::Sync()
{
    const std::uint64_t serial = db_.Connected() ? db_.ConnectionSerial() : 0;
    if (serial == serial_)
        return;
    serial_ = serial;
    tables_.clear();
    places_.clear();
    folded_.clear();
    tablesRead_ = false;
    // Dropping the list counts as a change too, so that a reader comparing TablesSerial() lets go
    // of indexes into the old one.
    ++tablesSerial_;
    columns_.clear();
    if (serial == 0)
        return;
    // The engine thread sees only copies: the catalogue may be gone when it answers.
    ReadTableNames(db_, kMaxTables, [deliver = deliver_, self = std::weak_ptr(self_), serial](auto read) {
        // On the reading thread: the sorting too, so that the owner only swaps.
        // Without the tables completion offers keywords until the next connect.
        std::vector<TableName> places = read ? std::move(*read) : std::vector<TableName>();
        std::stable_sort(places.begin(), places.end(),
                         [](const TableName& a, const TableName& b) { return LessIgnoringCase(a.name, b.name); });
        std::vector<std::string> tables, folded;
        tables.reserve(places.size());
        folded.reserve(places.size());
        for (const TableName& t : places) {
            tables.push_back(t.name);
            folded.push_back(t.name);
            for (char& ch : folded.back())
                ch = AsciiLower(ch);
        }
        deliver(Answer(
            self, serial,
            [tables = std::move(tables), places = std::move(places), folded = std::move(folded)](Catalogue& c) mutable {
                c.tables_ = std::move(tables);
                c.places_ = std::move(places);
                c.folded_ = std::move(folded);
                // Set after a failed read as well: true with empty lists does not prove that the
                // database has no tables.
                c.tablesRead_ = true;
                ++c.tablesSerial_;
                return true;
            }));
    });
}

std::vector<std::string> Catalogue::TablesStartingWith(std::string_view prefix, std::size_t max) const
{
    // A binary search: the cost of a key press does not grow with the catalogue.
    auto it = std::lower_bound(tables_.begin(), tables_.end(), prefix,
                               [](const std::string& name, std::string_view p) { return LessIgnoringCase(name, p); });
    std::vector<std::string> found;
    // Matches lie side by side in the sorted list: among items, orders, users the prefix "or"
    // starts at orders and stops at users.
    for (; it != tables_.end() && found.size() < max && StartsWithIgnoringCase(*it, prefix); ++it)
        found.push_back(*it);
    return found;
}

std::vector<Catalogue::Found> Catalogue::TablesContaining(std::string_view part, const std::vector<Found>* among) const
{
    std::string needle(part);
    for (char& ch : needle)
        ch = AsciiLower(ch);
    std::vector<Found> found;
    const auto test = [&](std::uint32_t i) {
        // ASCII folding keeps byte positions, so the offset also fits the original spelling: "der"
        // is found in Orders at 2.
        if (const std::size_t at = folded_[i].find(needle); at != std::string::npos)
            found.push_back({i, std::uint32_t(at)});
    };
    if (among) {
        // Only these places are searched, so they must come from the same table list and from a
        // part that this one contains, as "orde" contains "ord".
        for (const Found& f : *among)
            if (f.index < folded_.size())
                test(f.index);
    } else {
        for (std::uint32_t i = 0; i < folded_.size(); ++i)
            test(i);
    }
    return found;
}

std::string Catalogue::FindTable(std::string_view name) const
{
    const std::vector<std::string> found = TablesStartingWith(name, 64);
    std::string match;
    for (const std::string& table : found) {
        if (table == name)
            return table;
        // Same length plus a matching prefix means equal but for case. The first such name is kept
        // while the loop still looks for the exact spelling.
        if (match.empty() && table.size() == name.size())
            match = table;
    }
    return match;
}

const std::vector<std::string>* Catalogue::Columns(const std::string& schema, const std::string& table)
{
    auto key = std::make_pair(schema, table);
    // An entry without a value is a read under way: a second ask gets null here and starts no
    // other read. The pointer returned leads into the map and ends when Sync clears it.
    if (const auto it = columns_.find(key); it != columns_.end())
        return it->second ? &*it->second : nullptr;
    if (serial_ == 0)
        return nullptr;
    columns_[key]; // asked for: no value until the answer comes
    ReadColumnNames(db_, schema, table, kMaxColumns,
                    [deliver = deliver_, self = std::weak_ptr(self_), serial = serial_, key](auto names) {
                        deliver(Answer(self, serial, [key, names = std::move(names)](Catalogue& c) mutable {
                            if (names) {
                                c.columns_[key] = std::move(*names);
                                return true;
                            }
                            // Not "no columns": the next ask reads them again. Nobody is
                            // told, so that a read that keeps failing is not asked for
                            // again and again by itself.
                            c.columns_.erase(key);
                            return false;
                        }));
                    });
    return nullptr;
}

} // namespace vostrel
