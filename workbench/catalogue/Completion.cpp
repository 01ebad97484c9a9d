// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/catalogue/Completion.h"

#include "systools/Ascii.h"
#include "workbench/sqltext/SqlScanner.h"
#include "workbench/sqltext/StatementAtCaret.h"

#include <algorithm>

namespace vostrel {

namespace {

bool InName(char c) { return IsNameByte(c); }

// Goes through SqlKeywords, so a word added there is both offered to the user and refused as a
// table name or alias by AliasTarget.
bool IsKeyword(std::string_view word)
{
    const auto& keywords = SqlKeywords();
    return std::any_of(keywords.begin(), keywords.end(),
                       [word](const std::string& k) { return EqualIgnoringAsciiCase(k, word); });
}

// The single quote is left out: what it encloses is a text, not a name, and Tokens drops it.
bool IsNameQuote(char c) { return c == '"' || c == '`' || c == '['; }

// The statement's words and single marks, without quoted texts and comments;
// a name in double quotes, backquotes or brackets is a word, "a.b" one word.
std::vector<std::string> Tokens(std::string_view s, const SqlDialect& dialect)
{
    std::vector<std::string> tokens;
    bool inWord = false; // the last token read belongs to the word at the back
    SqlScanner scanner(s, dialect);
    SqlToken token;
    while (scanner.Next(token)) {
        const std::string_view part = s.substr(token.begin, token.end - token.begin);
        const bool nameQuote = token.kind == SqlTokenKind::Quoted && IsNameQuote(part[0]);
        // A dot counts only straight after a word, so "a.b" grows as one token; any token that
        // fails this test closes the word.
        if (token.kind == SqlTokenKind::Word || nameQuote || (inWord && part == ".")) {
            if (!inWord)
                tokens.emplace_back();
            if (nameQuote) { // without its quotes; one left open runs to the end
                const char closer = part[0] == '[' ? ']' : part[0];
                // With its closer, "ab" in quotes is 4 bytes and gives substr(1, 2); left open it
                // is 3 bytes and gives the same. The size test keeps a lone quote from being taken
                // for its own closer.
                tokens.back().append(
                    part.substr(1, part.size() > 1 && part.back() == closer ? part.size() - 2 : part.size() - 1));
            } else {
                tokens.back().append(part);
            }
            inWord = true;
            continue;
        }
        inWord = false;
        // These four marks stay because AliasTarget needs them as separators; other marks, numbers
        // and texts vanish, though they have ended the word.
        if (token.kind == SqlTokenKind::Mark && (part == "," || part == "(" || part == ")" || part == ";"))
            tokens.emplace_back(part);
    }
    return tokens;
}

// "s.t" as its schema and table; "c.s.t" the same, the catalogue dropped.
std::pair<std::string, std::string> SchemaAndTable(const std::string& dotted)
{
    const std::size_t dot = dotted.rfind('.');
    if (dot == std::string::npos)
        return {std::string(), dotted};
    const std::size_t before = dotted.rfind('.', dot - 1);
    // For "c.s.t" dot is 3 and before is 1, so from is 2 and the schema is "s". A leading dot
    // makes dot - 1 wrap round and rfind find that same dot again; from must then be 0, or dot -
    // from would wrap too.
    const std::size_t from = before == std::string::npos || dot == 0 ? 0 : before + 1;
    return {dotted.substr(from, dot - from), dotted.substr(dot + 1)};
}

void AddMatching(const std::vector<std::string>& names, std::string_view prefix, std::vector<std::string>& out)
{
    for (const std::string& name : names)
        if (StartsWithIgnoringCase(name, prefix))
            out.push_back(name);
}

} // namespace

const std::vector<std::string>& SqlKeywords()
{
    static const std::vector<std::string> keywords = {
        "ALL",   "ALTER",  "AND",  "AS",       "ASC",    "BETWEEN", "BY",        "CASE",   "CAST",   "COUNT", "CREATE",
        "CROSS", "DELETE", "DESC", "DISTINCT", "DROP",   "ELSE",    "END",       "EXCEPT", "EXISTS", "FROM",  "FULL",
        "GROUP", "HAVING", "IN",   "INDEX",    "INNER",  "INSERT",  "INTERSECT", "INTO",   "IS",     "JOIN",  "LEFT",
        "LIKE",  "LIMIT",  "NOT",  "NULL",     "OFFSET", "ON",      "OR",        "ORDER",  "OUTER",  "RIGHT", "SELECT",
        "SET",   "TABLE",  "THEN", "UNION",    "UPDATE", "USING",   "VALUES",    "VIEW",   "WHEN",   "WHERE", "WITH",
    };
    return keywords;
}

CompletionPlace PlaceAt(std::string_view text, std::size_t caret)
{
    caret = std::min(caret, text.size());
    std::size_t start = caret;
    // Goes back only: with the caret inside a word, the part after it is not in the prefix. In
    // "o.na" with the caret at 4, start stops at 2, and the qualifier is then read back from the
    // dot at 1.
    while (start > 0 && InName(text[start - 1]))
        --start;
    CompletionPlace place;
    place.prefix = std::string(text.substr(start, caret - start));
    if (start > 0 && text[start - 1] == '.') {
        std::size_t b = start - 1;
        while (b > 0 && InName(text[b - 1]))
            --b;
        place.qualifier = std::string(text.substr(b, start - 1 - b));
    }
    return place;
}

std::string AliasTarget(std::string_view statement, std::string_view alias, const SqlDialect& dialect)
{
    const std::vector<std::string> t = Tokens(statement, dialect);
    // A table needs a token before it and one after it, hence the start at 1 and the end one short
    // of the last.
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        const std::string& before = t[i - 1];
        // The comma lets the second table of "from orders o, items i" be found as well.
        if (!EqualIgnoringAsciiCase(before, "from") && !EqualIgnoringAsciiCase(before, "join") && before != ",")
            continue;
        // Passes over "from (select ...", where a bracket stands in the table's place.
        if (IsKeyword(t[i]) || !InName(t[i][0]))
            continue;
        std::size_t a = i + 1;
        // In "from orders as o" a moves from 2 to 3; an "as" that ends the statement stays where
        // it is and fails as a keyword below.
        if (EqualIgnoringAsciiCase(t[a], "as") && a + 1 < t.size())
            ++a;
        // Without the keyword test, "from orders where" would make "where" an alias of orders.
        if (EqualIgnoringAsciiCase(t[a], alias) && !IsKeyword(t[a]))
            return t[i];
    }
    return {};
}

Completer::Offer Completer::SyncAndOffer(std::string_view text, std::size_t caret, const SqlDialect& dialect)
{
    catalogue_.Sync();
    const CompletionPlace place = PlaceAt(text, caret);
    Offer offer;
    offer.prefixLength = place.prefix.size();
    if (!place.qualifier.empty()) {
        const TextRange range = StatementAt(text, caret, dialect);
        const std::string target =
            AliasTarget(text.substr(range.begin, range.end - range.begin), place.qualifier, dialect);
        // An alias goes before a table of the same name; only when the statement gives none is the
        // qualifier itself looked up as a table.
        const auto [schema, named] = SchemaAndTable(target.empty() ? place.qualifier : target);
        const std::string table = catalogue_.FindTable(named);
        // An unknown table gives an empty offer with waiting false, so the caller does not ask
        // again for columns that will not come.
        if (table.empty())
            return offer;
        const std::vector<std::string>* columns = catalogue_.Columns(schema, table);
        if (!columns) {
            offer.waiting = true;
            return offer;
        }
        AddMatching(*columns, place.prefix, offer.entries);
    } else {
        AddMatching(SqlKeywords(), place.prefix, offer.entries);
        // The tables are limited here already, so at most 55 keywords and 200 tables are sorted
        // below.
        const std::vector<std::string> tables = catalogue_.TablesStartingWith(place.prefix, kMaxShown);
        offer.entries.insert(offer.entries.end(), tables.begin(), tables.end());
    }
    SortIgnoringCase(offer.entries);
    // Cut after sorting, so that keywords and tables compete for the places by name and not by
    // which was added first.
    if (offer.entries.size() > kMaxShown)
        offer.entries.resize(kMaxShown);
    return offer;
}

} // namespace vostrel
