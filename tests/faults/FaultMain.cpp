// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>

// The window runs with the user's locale, switched to UTF-8 where it is not
// (Qt needs one); the driver manager converts text for drivers without
// Unicode entry points with that locale's character set. The tests run the
// same way.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
