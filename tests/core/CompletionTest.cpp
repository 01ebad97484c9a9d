// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/catalogue/Completion.h"

#include <gtest/gtest.h>

#include <string>

using namespace vostrel;

// Checks completion in three steps: what stands before the caret, which table an alias names in a
// statement, and which words are offered for the letters typed. The first two are plain function
// calls run over tables of cases, with no database. The last drives a Completer over a Catalogue
// whose TDatabase is not connected, so only keywords can be offered.
TEST(Completion, PlaceAtTheCaret)
{
    const struct {
        const char* text; // "|" is the caret
        const char* qualifier;
        const char* prefix;
    } cases[] = {
        {"sel|", "", "sel"},     {"select na|me", "", "na"},  {"select |", "", ""},
        {"select o.|", "o", ""}, {"select o.na|", "o", "na"}, {"x = items.i|d", "items", "i"},
        {"(t.|", "t", ""},       {"select .a|", "", "a"},     {"zażó|", "", "zażó"},
        {"s.t.c|", "t", "c"}, // the name right before the "."
    };
    for (const auto& c : cases) {
        // The marker is cut out before the call, so caret is a byte offset into the text without
        // it: "select na|me" becomes "select name" with caret 9, and the prefix is "na", since
        // letters after the caret do not count.
        std::string text = c.text;
        const std::size_t caret = text.find('|');
        text.erase(caret, 1);
        const CompletionPlace place = PlaceAt(text, caret);
        EXPECT_EQ(place.qualifier, c.qualifier) << c.text;
        EXPECT_EQ(place.prefix, c.prefix) << c.text;
    }
}

TEST(Completion, AliasOfFromAndJoin)
{
    const struct {
        const char* statement;
        const char* alias;
        const char* table;
    } cases[] = {
        {"select o. from orders o", "o", "orders"},
        {"select o. from orders as o", "o", "orders"},
        {"select O. from Orders o where o.id = 1", "O", "Orders"}, // without regard to case
        {"select k. from items i join kinds k on k.c_int = i.id", "k", "kinds"},
        {"select k. from items i left outer join kinds AS k on 1=1", "k", "kinds"},
        {"select b. from a x, b y", "y", "b"},
        {"select x. from public.items x", "x", "public.items"},
        {"select x. from \"Odd Name\" x", "x", "Odd Name"},
        {"select i. from items where 1=1", "where", ""}, // a keyword is no alias
        {"select i. from items", "i", ""},
        {"select i. from items -- i\n", "i", ""},
        {"select 'from items i' as i.", "i", ""}, // nothing in a quoted text
        {"select i. from (select 1) i", "i", ""}, // a subquery names no table
    };
    for (const auto& c : cases)
        EXPECT_EQ(AliasTarget(c.statement, c.alias), c.table) << c.statement << " / " << c.alias;
}

TEST(Completion, KeywordsWithoutACatalogue)
{
    TDatabase db; // never connected: no catalogue, only keywords
    Catalogue names(db, [](std::function<void()>) { FAIL() << "nothing is read while disconnected"; });
    Completer completer(names);
    const Completer::Offer offer = completer.SyncAndOffer("select * fr", 11);
    // The two letters "fr" are what an accepted entry replaces; they match FROM although typed in
    // lower case.
    EXPECT_EQ(offer.prefixLength, 2u);
    EXPECT_EQ(offer.entries, std::vector<std::string>{"FROM"});
    EXPECT_FALSE(offer.waiting);
    // After a "." no keyword fits, and without a catalogue there are no columns either.
    EXPECT_TRUE(completer.SyncAndOffer("select items.", 13).entries.empty());
    EXPECT_EQ(completer.SyncAndOffer("w", 1).entries, (std::vector<std::string>{"WHEN", "WHERE", "WITH"}));
}
