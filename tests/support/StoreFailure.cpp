// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/StoreFailure.h"

#include "systools/Ascii.h"
#include "systools/Exception.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace vostrel::test {
namespace {

// The file's lines without their line ends (the profile functions of Windows
// write CR LF).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsPassLine(const std::string& line)
{
    // The whole name before the first '=' must match: "pass=a=b" counts, "Password=x" does not.
    const std::size_t equals = line.find('=');
    return equals != std::string::npos && EqualIgnoringAsciiCase(line.substr(0, equals), "Pass");
}

} // namespace

std::string ExpectSavingKeepsPass(const std::string& path, const ConnectionFields& fields, SecretStore& store)
{
    // Read before the save, which may rewrite the file.
    const std::vector<std::string> before = Lines(ReadFile(path));
    std::vector<std::string> passLines;
    std::copy_if(before.begin(), before.end(), std::back_inserter(passLines), IsPassLine);
    // Without a Pass line the comparison loop below would have nothing to check and would pass
    // silently.
    EXPECT_FALSE(passLines.empty()) << "the file at " << path << " holds no Pass to keep";

    std::string message;
    try {
        SaveSettings(path, fields, store);
        // Records the failure and goes on; message then stays empty, so the prefix check fails
        // too.
        ADD_FAILURE() << "saving through a failing store reported no error";
    } catch (const Exception& e) {
        message = e.what();
    }
    const std::string prefix = "Unable to store the password: ";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    // A message equal to the prefix alone would pass the check above, so something must follow it.
    EXPECT_GT(message.size(), prefix.size()) << "the store's reason is missing";

    const std::string file = ReadFile(path);
    const std::vector<std::string> after = Lines(file);
    // Looks for each line anywhere in the new file, so the save may reorder or add lines.
    for (const std::string& line : passLines) {
        EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line << " is gone:\n" << file;
    }
    // An empty string is found at position 0 of any text, so the check would fail for an empty
    // password.
    if (!fields.password.empty()) {
        EXPECT_EQ(file.find(fields.password), std::string::npos) << "the new password is in the file:\n" << file;
    }
    return message;
}

} // namespace vostrel::test
