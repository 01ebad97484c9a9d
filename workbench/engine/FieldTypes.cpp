// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/FieldTypes.h"

#include "workbench/engine/OdbcSupport.h"

#include <array>
#include <limits>

namespace vostrel {

namespace {
// Indexed by the value of TFieldType, so the names must stand in exactly the enum's order:
// ftUnknown is 0, ftSingle 51. Too many names fail to compile, but too few would leave empty ones
// at the end.
constexpr std::array<std::string_view, kFieldTypeCount> kNames = {
    "ftUnknown",    "ftString",          "ftSmallint",      "ftInteger",     "ftWord",         "ftBoolean",
    "ftFloat",      "ftCurrency",        "ftBCD",           "ftDate",        "ftTime",         "ftDateTime",
    "ftBytes",      "ftVarBytes",        "ftAutoInc",       "ftBlob",        "ftMemo",         "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle",      "ftDBaseOle",      "ftTypedBinary", "ftCursor",       "ftFixedChar",
    "ftWideString", "ftLargeint",        "ftADT",           "ftArray",       "ftReference",    "ftDataSet",
    "ftOraBlob",    "ftOraClob",         "ftVariant",       "ftInterface",   "ftIDispatch",    "ftGuid",
    "ftTimeStamp",  "ftFMTBcd",          "ftFixedWideChar", "ftWideMemo",    "ftOraTimeStamp", "ftOraInterval",
    "ftLongWord",   "ftShortint",        "ftByte",          "ftExtended",    "ftConnection",   "ftParams",
    "ftStream",     "ftTimeStampOffset", "ftObject",        "ftSingle"};

std::int32_t SizeOrZero(unsigned long long size)
{
    // Compared before narrowing: 2147483647 is kept, while 4294967295 becomes 0 and not the -1 a
    // plain cast would give.
    return size > static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max()) ? 0 : std::int32_t(size);
}
} // namespace

std::string_view FieldTypeName(TFieldType type)
{
    const auto i = static_cast<std::size_t>(type);
    // The enum's underlying type can hold values up to 255, so a cast value such as 52 must not
    // index the array.
    return i < kNames.size() ? kNames[i] : std::string_view();
}

FieldTypeInfo MapOdbcType(int sqlType, bool isUnsigned, unsigned long long columnSize, int decimalDigits)
{
    using enum TFieldType;
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_WCHAR:
        return {ftFixedChar, SizeOrZero(columnSize)};
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        return {ftString, SizeOrZero(columnSize)};
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return {ftMemo, 0};
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Up to 18 digits fit ftBCD, and 19 or more take ftFMTBcd. DECIMAL(10,2) gives ftBCD with
        // size 2; a negative scale is stored as 0.
        return {columnSize <= 18 ? ftBCD : ftFMTBcd, decimalDigits > 0 ? decimalDigits : 0};
    case SQL_SMALLINT:
        return {isUnsigned ? ftWord : ftSmallint, 0};
    case SQL_INTEGER:
        return {isUnsigned ? ftLongWord : ftInteger, 0};
    case SQL_BIGINT:
        return {ftLargeint, 0};
    case SQL_TINYINT:
        return {isUnsigned ? ftByte : ftShortint, 0};
    case SQL_REAL:
        return {ftSingle, 0};
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return {ftFloat, 0};
    case SQL_BIT:
        return {ftBoolean, 0};
    case SQL_TYPE_DATE:
    // Drivers may report the ODBC 2 codes or the ODBC 3 ones for dates and times, so both are
    // accepted.
    case SQL_DATE:
        return {ftDate, 0};
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return {ftTime, 0};
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return {ftDateTime, 0};
    case SQL_BINARY:
        return {ftBytes, SizeOrZero(columnSize)};
    case SQL_VARBINARY:
        return {ftVarBytes, SizeOrZero(columnSize)};
    case SQL_LONGVARBINARY:
        return {ftBlob, 0};
    case SQL_GUID:
        return {ftGuid, 38};
    default:
        // An unrecognised type is still usable: Kind() sorts it as text and IsNumeric() is false.
        return {ftUnknown, 0};
    }
}

CellKind TField::Kind() const
{
    using enum TFieldType;
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    // Booleans compare as exact numbers here, though IsNumeric() leaves them out.
    case ftBoolean:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return CellKind::Exact;
    case ftFloat:
    case ftSingle:
    case ftExtended:
        return CellKind::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return CellKind::Time;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
    case ftGuid:
        return CellKind::Bytes;
    default:
        // Strings and memos come here, as does any type not listed above.
        return CellKind::Text;
    }
}

bool IsDecimalTypeName(std::string_view name)
{
    // Without a parenthesis find gives npos, and substr then takes the whole name.
    const std::string_view kind = name.substr(0, name.find('('));
    std::string lower;
    // Dropping blanks lets "DECIMAL (10,2)" come out as "decimal". Only A to Z are lowered, so the
    // result does not depend on the locale.
    for (char c : kind)
        if (c != ' ')
            lower.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return lower == "decimal" || lower == "dec" || lower == "numeric";
}

// These are the types Kind() calls Exact or Float, less ftBoolean; a new numeric type has to be
// added to both switches.
bool TField::IsNumeric() const
{
    using enum TFieldType;
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
        return true;
    default:
        return false;
    }
}

} // namespace vostrel
