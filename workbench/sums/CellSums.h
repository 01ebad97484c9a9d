// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sums of selected cells, as a spreadsheet shows them under its sheet:
// how many cells, and of the numbers among them their sum, average, least
// and greatest. Integers and decimals are added exactly, digit by digit on
// the text the driver gave (ten cells of 0.10 make 1.00, never
// 0.9999999999999999); floating-point values are added as doubles.
#include "workbench/engine/FieldTypes.h"
#include "workbench/rows/RowCache.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vostrel {

// How a column's cells are summed.
enum class SumKind { None, Exact, Float };
SumKind SumKindOf(const TField& field);

struct SumsResult {
    std::size_t cells = 0;
    // The cells that were numbers; the texts below are empty when none were.
    std::size_t numbers = 0;
    // In the numbers' own precision: the most decimal places among them
    // (the average two more, its trailing zeros beyond them left out); with
    // a floating-point value among them, as doubles to 15 digits.
    std::string sum, average, least, greatest;
};

class CellSums {
public:
    // One selected cell of a column summed as kind. NULLs, cells of columns
    // that are not numbers, and texts that are not numbers (SQLite keeps
    // what it is given) are counted and not summed.
    void Add(const CellView& cell, SumKind kind);
    SumsResult Result() const;

private:
    void AddExact(std::string_view text);
    void Extreme(std::string_view text, bool exact);

    std::size_t cells_ = 0;
    std::size_t numbers_ = 0;
    // The exact numbers' positive and negative parts, each as decimal digits
    // lowest first, scaled by 10 to the power of scale_.
    std::string positive_, negative_;
    std::size_t scale_ = 0;
    bool anyFloat_ = false;
    double floats_ = 0.0;
    // The least and greatest as their texts, and whether each is exact.
    std::string least_, greatest_;
    bool leastExact_ = true, greatestExact_ = true;
};

} // namespace vostrel
