// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How two cells of a column compare, by the column's type, and how a text is
// found in a cell without regard to case. Numbers compare as numbers (exact
// ones digit by digit, never through binary floating point), dates and times
// in time order, text in the user's language; a NULL comes before every value.
#include "workbench/rows/RowCache.h"

#include <functional>
#include <string>
#include <string_view>

namespace vostrel {

// The order of two texts in the user's language: below zero when a comes
// first, zero when they are alike, above zero when b does.
using TextOrder = std::function<int(std::string_view a, std::string_view b)>;

// The order of the environment's locale (LC_COLLATE), byte order where it
// has none.
TextOrder LocaleTextOrder();

// How the values of a column are compared (TField::Kind gives a field's).
enum class CellKind { Exact, Float, Time, Text, Bytes };

// Below zero, zero or above zero as a comes before, with or after b. A value
// that is not a number in a column of numbers (SQLite keeps what it is
// given) comes after the numbers, in text order.
int CompareCells(const CellView& a, const CellView& b, CellKind kind, const TextOrder& text);

// Exact numbers as the drivers give them ("-12", "10.50"): digit by digit,
// with sign and scale. Both must be plain decimals (IsPlainDecimal).
int CompareDecimals(std::string_view a, std::string_view b);
bool IsPlainDecimal(std::string_view text);
// A floating-point number as the drivers write it (leading spaces and a +
// allowed); false where text is not one.
bool ParseDouble(std::string_view text, double& value);

// Text folded for a search without regard to case: ASCII letters and the
// upper-case letters of Latin-1, Latin Extended-A (Polish among them), Greek
// and Cyrillic as their lower-case ones; every other byte as it is. Appended
// to out.
void AppendFolded(std::string& out, std::string_view text);

} // namespace vostrel
