// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The field types a result column can have, with the names the field
// listing prints. The order of the values is fixed: listings and stored
// outputs rely on it.
#include "workbench/rows/CellOrder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vostrel {

enum class TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

inline constexpr int kFieldTypeCount = 52;

// "ftString" for TFieldType::ftString, and so on; "" outside the range.
std::string_view FieldTypeName(TFieldType type);

// How a column described by ODBC is typed and sized. sqlType is the SQL data
// type from SQLDescribeCol (ANSI and Unicode flavours map alike); columnSize
// and decimalDigits are its other outputs. The size is in characters for the
// character kinds, in bytes for BINARY and VARBINARY, the scale for DECIMAL
// and NUMERIC, 38 for GUID, 0 for the rest, the long kinds and for anything
// beyond the signed 32-bit range.
struct FieldTypeInfo {
    TFieldType type = TFieldType::ftUnknown;
    std::int32_t size = 0;
};
FieldTypeInfo MapOdbcType(int sqlType, bool isUnsigned, unsigned long long columnSize, int decimalDigits);

// A type name that declares an exact decimal: DECIMAL, DEC or NUMERIC, in any
// case, with or without its precision and scale.
bool IsDecimalTypeName(std::string_view name);

// One column of a result: its name, type and size.
struct TField {
    TField() = default;
    TField(std::string name, TFieldType type, std::int32_t size, std::string table = {})
        : FieldName(std::move(name)), DataType(type), Size(size), TableName(std::move(table))
    {}

    std::string FieldName;
    TFieldType DataType = TFieldType::ftUnknown;
    std::int32_t Size = 0;
    // The table the column's values come from, as the driver reports it
    // (SQL_DESC_BASE_TABLE_NAME); empty for an expression or where the
    // driver does not say. INSERT statements of the result go to it.
    std::string TableName;

    // Numbers are right-aligned by the grid.
    bool IsNumeric() const;
    // How the column's values compare when sorted.
    CellKind Kind() const;
};

} // namespace vostrel
