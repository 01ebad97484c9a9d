// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One cell's value whole, as the row cache holds it: the bytes it stands
// for (a binary value's own bytes, which the cache keeps as hexadecimal
// text; a text's UTF-8), and those bytes saved to a file through the one
// safe save. What is shown of a value (indented, folded) never comes here:
// a saved value is the value as held.
#include "workbench/engine/FieldTypes.h"
#include "workbench/rows/RowCache.h"

#include <string>
#include <string_view>

namespace vostrel {

// The bytes cell stands for in a column of field's type; empty for NULL.
std::string ValueBytes(const CellView& cell, const TField& field);

// Writes bytes as the file at path, replacing one there only once the whole
// is written. Throws Exception with the path and the system's reason.
void SaveValue(const std::string& path, std::string_view bytes);

} // namespace vostrel
