// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection string of SQLDriverConnect: options written name=value,
// separated by ";", a value in braces where it holds a character the
// string's syntax would read.
#include "systools/IniEntries.h"

#include <string>

namespace vostrel {

std::string ConnectionString(const IniEntries& entries);

} // namespace vostrel
