// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Base64 with the RFC 4648 alphabet: the old settings file's passwords are
// read from it, binary values are written in it where a format has no
// bytes (JSON).
#include <string>
#include <string_view>

namespace vostrel {

// Base64 (RFC 4648 alphabet) to bytes. Characters outside the alphabet and
// "=" (blanks, line breaks) are skipped; the first "=" ends the data; a
// trailing incomplete group yields the whole bytes it holds.
std::string DecodeBase64(std::string_view text);

// Bytes to Base64, padded with "=" to whole groups of four, without line breaks.
std::string EncodeBase64(std::string_view bytes);

} // namespace vostrel
