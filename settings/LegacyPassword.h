// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Passwords that earlier versions kept in the settings file as "Pass": the
// text's bytes in the system's ANSI code page (the locale's character set
// outside Windows), encoded as Base64.
#include "systools/Base64.h"

#include <string>
#include <string_view>

namespace vostrel {

// Bytes in the system's ANSI code page (Windows) or the character set of the
// user's locale (elsewhere) to UTF-8. Bytes that do not convert become U+FFFD.
std::string AnsiToUtf8(std::string_view bytes);

#ifndef _WIN32
// The conversion behind AnsiToUtf8, from a named iconv character set.
std::string CharsetToUtf8(std::string_view bytes, const char* charset);
#endif

// DecodeBase64 followed by AnsiToUtf8; an empty value gives an empty password.
std::string DecodeLegacyPassword(std::string_view passValue);

} // namespace vostrel
