// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/FieldTypes.h"

#include "workbench/engine/OdbcSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>

using namespace vostrel;

// Every value in its place, with its name spelt as the listing shows it:
// the identifiers are written out here, not taken from the code under test.
TEST(FieldTypes, All52NamesInTheirFixedOrder)
{
    using enum TFieldType;
    // A row's position is the numeric value expected of its enumerator, so the rows can't be
    // sorted or regrouped, and a type inserted in the middle would shift every value after it.
    const struct {
        TFieldType type;
        std::string_view name;
    } cases[] = {
        {ftUnknown, "ftUnknown"},
        {ftString, "ftString"},
        {ftSmallint, "ftSmallint"},
        {ftInteger, "ftInteger"},
        {ftWord, "ftWord"},
        {ftBoolean, "ftBoolean"},
        {ftFloat, "ftFloat"},
        {ftCurrency, "ftCurrency"},
        {ftBCD, "ftBCD"},
        {ftDate, "ftDate"},
        {ftTime, "ftTime"},
        {ftDateTime, "ftDateTime"},
        {ftBytes, "ftBytes"},
        {ftVarBytes, "ftVarBytes"},
        {ftAutoInc, "ftAutoInc"},
        {ftBlob, "ftBlob"},
        {ftMemo, "ftMemo"},
        {ftGraphic, "ftGraphic"},
        {ftFmtMemo, "ftFmtMemo"},
        {ftParadoxOle, "ftParadoxOle"},
        {ftDBaseOle, "ftDBaseOle"},
        {ftTypedBinary, "ftTypedBinary"},
        {ftCursor, "ftCursor"},
        {ftFixedChar, "ftFixedChar"},
        {ftWideString, "ftWideString"},
        {ftLargeint, "ftLargeint"},
        {ftADT, "ftADT"},
        {ftArray, "ftArray"},
        {ftReference, "ftReference"},
        {ftDataSet, "ftDataSet"},
        {ftOraBlob, "ftOraBlob"},
        {ftOraClob, "ftOraClob"},
        {ftVariant, "ftVariant"},
        {ftInterface, "ftInterface"},
        {ftIDispatch, "ftIDispatch"},
        {ftGuid, "ftGuid"},
        {ftTimeStamp, "ftTimeStamp"},
        {ftFMTBcd, "ftFMTBcd"},
        {ftFixedWideChar, "ftFixedWideChar"},
        {ftWideMemo, "ftWideMemo"},
        {ftOraTimeStamp, "ftOraTimeStamp"},
        {ftOraInterval, "ftOraInterval"},
        {ftLongWord, "ftLongWord"},
        {ftShortint, "ftShortint"},
        {ftByte, "ftByte"},
        {ftExtended, "ftExtended"},
        {ftConnection, "ftConnection"},
        {ftParams, "ftParams"},
        {ftStream, "ftStream"},
        {ftTimeStampOffset, "ftTimeStampOffset"},
        {ftObject, "ftObject"},
        {ftSingle, "ftSingle"},
    };
    // Both counts are asserted before the loop because the loop only visits rows that exist: a
    // type missing from the end of the table would otherwise go unnoticed. ASSERT ends the test
    // here if either count is off.
    ASSERT_EQ(std::size(cases), 52u);
    ASSERT_EQ(kFieldTypeCount, 52);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Checks value against position, so ftString in the second row must be 1 and ftSingle in
        // the last must be 51.
        EXPECT_EQ(static_cast<std::size_t>(cases[i].type), i) << cases[i].name;
        EXPECT_EQ(FieldTypeName(cases[i].type), cases[i].name) << "value " << i;
    }
    // 52 is the first value past the last type, 51; it must give an empty name.
    EXPECT_EQ(FieldTypeName(static_cast<TFieldType>(kFieldTypeCount)), "");
}

// Kinds the test databases cannot produce on demand: unsigned integers,
// sizes beyond 32 bits, and the precision edge of DECIMAL.
TEST(FieldTypes, MappingEdges)
{
    using enum TFieldType;
    // What outSize holds depends on the type: the length for texts and bytes, the digits after the
    // point for decimals, 38 for a GUID reported as 36, and 0 for the others here, memos and blobs
    // included.
    const struct {
        int sqlType;
        // Unsigned picks another type for the smaller integers, as TINYINT gives ftByte instead of
        // ftShortint, but an unsigned BIGINT is still expected as ftLargeint.
        bool isUnsigned;
        // Wider than outSize so that 5000000000 reaches the mapping whole. The expected result is
        // then 0, not the 705032704 a cut to 32 bits would leave, while 2147483647, the largest
        // int, is kept.
        unsigned long long size;
        // For decimals the precision in size chooses the type and digits becomes the size: 18 with
        // 4 gives ftBCD, 19 with 4 gives ftFMTBcd.
        int digits;
        TFieldType type;
        int outSize;
    } cases[] = {
        {SQL_WCHAR, false, 10, 0, ftFixedChar, 10},
        {SQL_VARCHAR, false, 30, 0, ftString, 30},
        {SQL_WVARCHAR, false, 5000000000ull, 0, ftString, 0}, // beyond the 32-bit range
        {SQL_WVARCHAR, false, 2147483647ull, 0, ftString, 2147483647},
        {SQL_WLONGVARCHAR, false, 8190, 0, ftMemo, 0},
        {SQL_DECIMAL, false, 18, 4, ftBCD, 4},
        {SQL_NUMERIC, false, 19, 4, ftFMTBcd, 4},
        {SQL_NUMERIC, false, 10, 0, ftBCD, 0},
        {SQL_TINYINT, true, 3, 0, ftByte, 0},
        {SQL_TINYINT, false, 3, 0, ftShortint, 0},
        {SQL_SMALLINT, true, 5, 0, ftWord, 0},
        {SQL_INTEGER, true, 10, 0, ftLongWord, 0},
        {SQL_BIGINT, true, 20, 0, ftLargeint, 0},
        {SQL_REAL, false, 7, 0, ftSingle, 0},
        {SQL_FLOAT, false, 15, 0, ftFloat, 0},
        {SQL_BINARY, false, 16, 0, ftBytes, 16},
        {SQL_VARBINARY, false, 16, 0, ftVarBytes, 16},
        {SQL_LONGVARBINARY, false, 1000000, 0, ftBlob, 0},
        {SQL_GUID, false, 36, 0, ftGuid, 38},
        {SQL_TYPE_TIMESTAMP, false, 26, 6, ftDateTime, 0},
        {SQL_INTERVAL_DAY, false, 10, 0, ftUnknown, 0},
    };
    // The last row has no matching field type: it must come back as ftUnknown with size 0, not as
    // an exception.
    for (const auto& c : cases) {
        const FieldTypeInfo info = MapOdbcType(c.sqlType, c.isUnsigned, c.size, c.digits);
        EXPECT_EQ(info.type, c.type) << c.sqlType;
        EXPECT_EQ(info.size, c.outSize) << c.sqlType;
    }
}

// The names a driver may give a column declared as an exact decimal, and
// ones that only begin alike.
TEST(FieldTypes, DecimalTypeNames)
{
    // Letter case doesn't matter, and a precision in brackets may follow, with or without a space.
    for (const char* name : {"decimal", "DECIMAL(12,2)", "dec", "Numeric (30, 4)", "NUMERIC"})
        EXPECT_TRUE(IsDecimalTypeName(name)) << name;
    // The whole word has to match: a longer word such as "decimals", a shortened "nume" and an
    // empty name are all refused.
    for (const char* name : {"", "decimals", "varchar(10)", "double", "decimal_text", "nume"})
        EXPECT_FALSE(IsDecimalTypeName(name)) << name;
}
