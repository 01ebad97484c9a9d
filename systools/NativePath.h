// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A path as the system writes it, for the messages that name a file: on
// Windows every "/" becomes "\", so that "C:/Tools/Vostrel.INI" reads
// "C:\Tools\Vostrel.INI" as everywhere else on that system. Elsewhere the
// path is left as it is. Only the text shown changes: what a path keys (the
// stored password's entry) stays as it was given.
#include <algorithm>
#include <string>
#include <string_view>

namespace vostrel {

inline std::string NativePath(std::string_view path)
{
    std::string native(path);
#ifdef _WIN32
    std::replace(native.begin(), native.end(), '/', '\\');
#endif
    return native;
}

} // namespace vostrel
