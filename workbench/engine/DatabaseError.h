// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A failure reported by the ODBC driver manager or a driver. The message is
// every diagnostic record's text as it came, one per line; the SQLSTATE and
// native code of each record stay on the object for code that needs them.
#include "systools/Exception.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vostrel {

struct DiagRecord {
    std::string sqlState; // five characters, or empty
    std::int32_t nativeError = 0;
    std::string message;
};

class EDatabaseError : public Exception {
public:
    EDatabaseError(const std::string& message, std::vector<DiagRecord> records)
        : Exception(message), records_(std::move(records))
    {}

    // The first record's SQLSTATE, or "" when the driver gave none.
    std::string SqlState() const { return records_.empty() ? std::string() : records_.front().sqlState; }
    std::int32_t NativeError() const { return records_.empty() ? 0 : records_.front().nativeError; }
    const std::vector<DiagRecord>& Records() const { return records_; }

private:
    std::vector<DiagRecord> records_;
};

} // namespace vostrel
