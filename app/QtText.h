// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's edge with the core: the core's text is UTF-8, the toolkit's
// is QString. Text goes through here on its way to a widget.
#include <QString>

#include <string_view>

namespace vostrel {

inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vostrel
