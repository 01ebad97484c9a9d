// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/value/CellValue.h"

#include "systools/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace vostrel;

namespace {

// Opened as binary so that line breaks and zero bytes are compared exactly as they lie on disk.
std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(CellValue, TheBytesAValueStandsFor)
{
    using enum TFieldType;
    // The field type, not the look of the text, decides whether pairs of hexadecimal digits are
    // decoded; small letters are accepted too. Expected values with a zero byte are given a
    // length, since a plain literal would end at it. NULL and an empty value both give no bytes.
    const struct {
        CellView cell;
        TFieldType type;
        std::string bytes;
    } cases[] = {
        {{"00FF10ab", false, false}, ftBlob, std::string("\x00\xFF\x10\xAB", 4)},
        {{"00FF", false, false}, ftVarBytes, std::string("\x00\xFF", 2)},
        {{"", false, false}, ftBytes, ""},
        {{"00FF", false, false}, ftString, "00FF"}, // a text that looks like hexadecimal stays a text
        {{"Zażółć {\"a\": 1}", false, false}, ftMemo, "Zażółć {\"a\": 1}"},
        {{"12.50", false, false}, ftBCD, "12.50"},
        {{{}, true, false}, ftBlob, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueBytes(c.cell, TField("v", c.type, 0)), c.bytes) << c.cell.text;
}

TEST(CellValue, ASavedValueIsItsBytesAndAFailureNamesThePath)
{
    // A random part in the name keeps runs at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("cell-value-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    // Random bytes include zeros and line breaks, which a text-mode write or a C string would
    // damage.
    std::string bytes(999 * 1024, '\0');
    std::mt19937 random(7);
    for (char& b : bytes)
        b = char(random());
    const auto path = folder / "value.bin";
    // The file exists beforehand, so saving has to replace its content and not append to it.
    std::ofstream(path) << "old";
    SaveValue(path.string(), bytes);
    EXPECT_EQ(Contents(path), bytes);
    // One entry in the folder means that no temporary file is left beside the value.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    const std::string missing = (folder / "no such folder" / "value.bin").string();
    try {
        SaveValue(missing, "x");
        // Reached only when SaveValue returns without throwing.
        ADD_FAILURE() << "saved into a folder that is not there";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(folder);
}
