#include "FieldTypes.h"

#include "OdbcSupport.h"

#include <gtest/gtest.h>

using namespace vostrel;

TEST(FieldTypes, NamesInTheirFixedOrder)
{
    EXPECT_EQ(FieldTypeName(TFieldType::ftUnknown), "ftUnknown");
    EXPECT_EQ(FieldTypeName(TFieldType::ftString), "ftString");
    EXPECT_EQ(FieldTypeName(TFieldType::ftFixedChar), "ftFixedChar");
    EXPECT_EQ(FieldTypeName(TFieldType::ftGuid), "ftGuid");
    EXPECT_EQ(FieldTypeName(TFieldType::ftFMTBcd), "ftFMTBcd");
    EXPECT_EQ(FieldTypeName(TFieldType::ftSingle), "ftSingle");
    EXPECT_EQ(static_cast<int>(TFieldType::ftFixedChar), 23);
    EXPECT_EQ(static_cast<int>(TFieldType::ftGuid), 35);
    EXPECT_EQ(static_cast<int>(TFieldType::ftSingle), kFieldTypeCount - 1);
    EXPECT_EQ(FieldTypeName(static_cast<TFieldType>(kFieldTypeCount)), "");
}

// Kinds the test databases cannot produce on demand: unsigned integers,
// sizes beyond 32 bits, and the precision edge of DECIMAL.
TEST(FieldTypes, MappingEdges)
{
    using enum TFieldType;
    const struct { int sqlType; bool isUnsigned; unsigned long long size; int digits; TFieldType type; int outSize; } cases[] = {
        {SQL_WCHAR, false, 10, 0, ftFixedChar, 10},
        {SQL_VARCHAR, false, 30, 0, ftString, 30},
        {SQL_WVARCHAR, false, 5000000000ull, 0, ftString, 0},   // beyond the 32-bit range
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
    for (const auto& c : cases) {
        const FieldTypeInfo info = MapOdbcType(c.sqlType, c.isUnsigned, c.size, c.digits);
        EXPECT_EQ(info.type, c.type) << c.sqlType;
        EXPECT_EQ(info.size, c.outSize) << c.sqlType;
    }
}
