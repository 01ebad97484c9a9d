// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/LegacyPassword.h"

namespace vostrel {

// Base64 comes off first, because the character set applies to the decoded bytes.
std::string DecodeLegacyPassword(std::string_view passValue) { return AnsiToUtf8(DecodeBase64(passValue)); }

} // namespace vostrel
