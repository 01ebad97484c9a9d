// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing single values of a profile ("INI") file while keeping
// everything else in it as it was. On Windows these are the system's own
// profile functions; elsewhere a small layer of ours that behaves the same:
// section and key names match without regard to case, blanks around names
// and values are trimmed, only lines beginning with ';' are comments,
// matching quotes around a value are removed, the first of two equal keys
// wins, a byte-order mark (UTF-8, UTF-16) decides the file's encoding, and
// CR, LF and CR LF all end a line.
#include <optional>
#include <string>

namespace vostrel {

// The longest value a read returns, in characters; longer values are cut.
inline constexpr std::size_t kProfileValueMaxChars = 2047;

// The value, or std::nullopt when the file, the section or the key is
// missing (or the file cannot be read). Never throws.
std::optional<std::string> ReadProfileValue(const std::string& path, const std::string& section,
                                            const std::string& key);

// Sets the value, adding the section or the key where missing and creating
// the file where missing. False when the file cannot be written; the file is
// then left as it was.
bool WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value);

// Removes the key's line (the first one, when the key appears twice). True
// also when there was nothing to remove.
bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key);

} // namespace vostrel
