// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/Params.h"

#include "systools/Ascii.h"

#include <algorithm>

namespace vostrel {

namespace {

// The pair of items named name, or items.end().
template <class Items>
auto FindName(Items& items, std::string_view name)
{
    return std::find_if(items.begin(), items.end(),
                        [&](const auto& p) { return EqualIgnoringAsciiCase(p.first, name); });
}

} // namespace

// A replaced value keeps its place and the spelling its name was first given: setting "password"
// after "PASSWORD" leaves one pair, named "PASSWORD". Removing an absent name does nothing, so no
// stored value is ever empty.
void TParams::SetValue(std::string_view name, std::string_view value)
{
    const auto it = FindName(items_, name);
    if (value.empty()) {
        if (it != items_.end())
            items_.erase(it);
    } else if (it != items_.end()) {
        it->second = value;
    } else {
        items_.emplace_back(std::string(name), std::string(value));
    }
}

std::optional<std::string> TParams::Value(std::string_view name) const
{
    const auto it = FindName(items_, name);
    // No value means the name was not set or was removed; an empty string is not returned.
    if (it == items_.end())
        return std::nullopt;
    return it->second;
}

} // namespace vostrel
