// SPDX-License-Identifier: GPL-3.0-or-later
// The connection parameters and the BLOB SIZE read from them.
#include "workbench/engine/Params.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"

#include <gtest/gtest.h>

using namespace vostrel;

TEST(ConnectionParams, SetReplacesAppendsAndEmptyRemoves)
{
    TParams p;
    p.SetValue("USER NAME", "scott");
    p.SetValue("PASSWORD", "tiger");
    p.SetValue("BLOB SIZE", "999");
    p.SetValue("user name", "adams"); // replaces in place, keeps the order
    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(p.Items(), (Items{{"USER NAME", "adams"}, {"PASSWORD", "tiger"}, {"BLOB SIZE", "999"}}));
    p.SetValue("PASSWORD", ""); // removed, not passed on empty
    p.SetValue("PASSWORD", ""); // removing a missing name is a no-op
    EXPECT_EQ(p.Items(), (Items{{"USER NAME", "adams"}, {"BLOB SIZE", "999"}}));
    EXPECT_FALSE(p.Value("PASSWORD"));
    p.SetValue("PASSWORD", " x "); // appended at the end, blanks kept
    EXPECT_EQ(p.Items().back(), (std::pair<std::string, std::string>{"PASSWORD", " x "}));
}

TEST(ConnectionParams, BlobSizeIsKilobytesWithASaneFallback)
{
    TDatabase db;
    db.Params.SetValue(kParamBlobSize, "999");
    EXPECT_EQ(db.BlobSizeBytes(), 999u * 1024);
    db.Params.SetValue(kParamBlobSize, "1");
    EXPECT_EQ(db.BlobSizeBytes(), 1024u);
    db.Params.SetValue(kParamBlobSize, "lots");
    EXPECT_EQ(db.BlobSizeBytes(), 999u * 1024);
    EXPECT_EQ(TruncationNote(999u * 1024), " [… cut at 999 KB]");
}
