// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/ConnectionString.h"

namespace vostrel {

std::string ConnectionString(const IniEntries& entries)
{
    std::string text;
    for (const auto& [name, value] : entries) {
        if (!text.empty())
            text += ';';
        text += name;
        text += '=';
        if (value.find_first_of(";{}= ") == std::string::npos && !value.empty()) {
            text += value;
            continue;
        }
        // In braces a "}" is written twice; nothing else is special there.
        text += '{';
        for (const char c : value) {
            text += c;
            if (c == '}')
                text += '}';
        }
        text += '}';
    }
    return text;
}

} // namespace vostrel
