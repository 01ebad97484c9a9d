// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor offers to complete at the caret: SQL keywords and the
// tables of the catalogue for a word, the columns of a table after "table."
// or after an alias the statement's FROM or JOIN gives ("o." in "from orders
// o"). Names match their beginning without regard to ASCII case.
#include "workbench/catalogue/Catalogue.h"
#include "workbench/sqltext/SqlDialect.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

const std::vector<std::string>& SqlKeywords();

// The word being typed before the caret, and the name before a "." right in front of it.
struct CompletionPlace {
    std::string qualifier; // "o" in "o.na|"; empty without a "."
    std::string prefix;    // "na" in "o.na|"
};
CompletionPlace PlaceAt(std::string_view text, std::size_t caret);

// The table an alias stands for in a statement's FROM or JOIN ("orders o",
// "orders as o": "orders"; "public.orders o": "public.orders"); empty when
// none gives it. The statement is read as dialect says.
std::string AliasTarget(std::string_view statement, std::string_view alias, const SqlDialect& dialect = kGenericSql);

class Completer {
public:
    // Entries shown at most: a catalogue of 100,000 tables must not make one list of them.
    static constexpr std::size_t kMaxShown = 200;

    explicit Completer(Catalogue& catalogue) : catalogue_(catalogue) {}

    struct Offer {
        std::size_t prefixLength = 0; // bytes before the caret that an entry replaces
        std::vector<std::string> entries;
        // The columns to offer are being read: ask again when the catalogue changes.
        bool waiting = false;
    };
    // Brings the catalogue up to the connection first (Catalogue::Sync: what
    // an ended connection gave is dropped, a new one's tables are asked for),
    // then says what to offer at caret (a byte offset in the UTF-8 text),
    // the text read as dialect says.
    Offer SyncAndOffer(std::string_view text, std::size_t caret, const SqlDialect& dialect = kGenericSql);

private:
    Catalogue& catalogue_;
};

} // namespace vostrel
