// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user data source file of the data source tests.

namespace vostrel::test {

// A file with what unixODBC's own writer loses: comments, blanks around
// "=", an unrelated data source, no line break at the end.
constexpr const char* kUserFile = "; data sources of the tests\n"
                                  "# kept by hand\n"
                                  "[Unrelated]\n"
                                  "Driver = SQLite3\n"
                                  "  Database =  /tmp/x.db   \n"
                                  "\n"
                                  "; the one to change\n"
                                  "[Target]\n"
                                  "Driver=SQLite3\n"
                                  "# inside\n"
                                  "Database=/tmp/old.db\n"
                                  "StepAPI=1\n"
                                  "\n"
                                  "; about Last\n"
                                  "[Last]\n"
                                  "Driver=PostgreSQL Unicode";

} // namespace vostrel::test
