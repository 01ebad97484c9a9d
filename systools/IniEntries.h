// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// name=value pairs in the order they were written: the entries of a data
// source file's section, and the options of an ODBC connection string.
#include <string>
#include <utility>
#include <vector>

namespace vostrel {

using IniEntries = std::vector<std::pair<std::string, std::string>>;

} // namespace vostrel
