// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sums/CellSums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vostrel;

namespace {

// A null pointer and "" are different cells: the first is NULL, the second a text that is not a
// number.
struct Cell {
    const char* text; // nullptr: NULL
    SumKind kind;
};

SumsResult Summed(const std::vector<Cell>& cells)
{
    CellSums sums;
    for (const Cell& c : cells)
        sums.Add(c.text ? CellView{c.text, false, false} : CellView{{}, true, false}, c.kind);
    return sums.Result();
}

} // namespace

TEST(CellSums, ExactWhereBinaryFloatingPointIsNot)
{
    using enum SumKind;
    // The average is worked out to two places past the largest scale, then loses trailing zeros
    // down to that scale. 5 / 3 at scale 0 gives 1.67, 3.625 / 3 at scale 3 gives 1.20833, and 3 /
    // 2 gives 1.5 and not 1.50. Least and greatest keep their own digits, such as "-10.50". One
    // Float cell turns the whole sum into floating point, and 1e3 is then written as 1000.
    const struct {
        const char* name;
        std::vector<Cell> cells;
        std::size_t numbers;
        const char *sum, *average, *least, *greatest;
    } cases[] = {
        {"ten tenths", std::vector<Cell>(10, {"0.10", Exact}), 10, "1.00", "0.10", "0.10", "0.10"},
        {"integers, an average between them", {{"1", Exact}, {"2", Exact}}, 2, "3", "1.5", "1", "2"},
        {"an average rounded two places past the scale",
         {{"1", Exact}, {"2", Exact}, {"2", Exact}},
         3,
         "5",
         "1.67",
         "1",
         "2"},
        {"the most places among them",
         {{"1.5", Exact}, {"2.25", Exact}, {"-0.125", Exact}},
         3,
         "3.625",
         "1.20833",
         "-0.125",
         "2.25"},
        {"a negative sum", {{"-10.50", Exact}, {"3.25", Exact}}, 2, "-7.25", "-3.625", "-10.50", "3.25"},
        {"back to zero", {{"-0.30", Exact}, {"0.10", Exact}, {"0.20", Exact}}, 3, "0.00", "0.00", "-0.30", "0.20"},
        {"beyond 64 bits",
         {{"99999999999999999999999999.9999", Exact}, {"0.0001", Exact}},
         2,
         "100000000000000000000000000.0000",
         "50000000000000000000000000.0000",
         "0.0001",
         "99999999999999999999999999.9999"},
        {"NULLs, text and a text column counted only",
         {{nullptr, Exact}, {"abc", Exact}, {"12", None}, {"4", Exact}, {"", Exact}},
         1,
         "4",
         "4",
         "4",
         "4"},
        {"floating point beside an exact number",
         {{"0.5", Float}, {"1e3", Float}, {"2", Exact}},
         3,
         "1002.5",
         "334.166666666667",
         "0.5",
         "1000"},
        {"nothing that is a number", {{nullptr, Exact}, {"x", None}}, 0, "", "", "", ""},
    };
    for (const auto& c : cases) {
        const SumsResult r = Summed(c.cells);
        // Cells counts whatever was added, numbers just what went into the sum. In the case with
        // NULLs five cells give one number: "12" is left out because of its kind, not its text.
        EXPECT_EQ(r.cells, c.cells.size()) << c.name;
        EXPECT_EQ(r.numbers, c.numbers) << c.name;
        EXPECT_EQ(r.sum, c.sum) << c.name;
        EXPECT_EQ(r.average, c.average) << c.name;
        EXPECT_EQ(r.least, c.least) << c.name;
        EXPECT_EQ(r.greatest, c.greatest) << c.name;
    }
}
