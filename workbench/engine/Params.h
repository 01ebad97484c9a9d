// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection parameters: the name=value pairs the Connect command hands
// to the engine, and the names it uses.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostrel {

// The names of the connection parameters, and the values the Connect
// command passes for the two it does not take from the window's fields.
// "BLOBS TO CACHE" is passed on as the command passes it; nothing reads it.
inline constexpr std::string_view kParamUserName = "USER NAME";
inline constexpr std::string_view kParamPassword = "PASSWORD";
inline constexpr std::string_view kParamBlobSize = "BLOB SIZE";
inline constexpr std::string_view kParamBlobsToCache = "BLOBS TO CACHE";
inline constexpr std::string_view kDefaultBlobSizeKb = "999";
inline constexpr std::string_view kBlobsToCache = "65535";

// Ordered name=value pairs handed to the engine when connecting. Setting a
// name replaces its value, or appends the pair when the name is not there;
// setting it to empty text removes the pair. Names match without regard to
// ASCII case.
class TParams {
public:
    void SetValue(std::string_view name, std::string_view value);
    std::optional<std::string> Value(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

} // namespace vostrel
