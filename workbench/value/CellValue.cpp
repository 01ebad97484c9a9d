// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/value/CellValue.h"

#include "systools/StagedFile.h"
#include "workbench/export/TextSink.h"

namespace vostrel {

std::string ValueBytes(const CellView& cell, const TField& field)
{
    // NULL and an empty text both give an empty string, so a caller that must tell them apart has
    // to look at isNull.
    if (cell.isNull)
        return {};
    return KindOf(field) == ValueKind::Binary ? BytesOfHex(cell.text) : std::string(cell.text);
}

void SaveValue(const std::string& path, std::string_view bytes)
{
    StagedFile file(path);
    file.Write(bytes);
    // Comes last, so a Write that throws never reaches it.
    file.Commit();
}

} // namespace vostrel
