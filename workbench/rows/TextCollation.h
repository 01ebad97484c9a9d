// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text in the order of a language, as the system's own collation gives it:
// ICU where the system has it, the system's collation functions on Windows,
// byte order where neither knows the language. Beside the comparison, a
// text's collation key: keys compared byte by byte (a shorter one first)
// are in the comparison's order, so that a sort makes each key once instead
// of collating two texts at every comparison.
#include <memory>
#include <string>
#include <string_view>

namespace vostrel {

class TextCollation {
public:
    // Byte order.
    TextCollation();
    // The order of locale, a name such as "pl_PL" or "pl-PL"; byte order
    // where the system does not know it.
    explicit TextCollation(const std::string& locale);
    ~TextCollation();
    TextCollation(const TextCollation&);
    TextCollation& operator=(const TextCollation&);

    // Below zero, zero or above zero as a comes before, with or after b.
    int Compare(std::string_view a, std::string_view b) const;
    // Appends the key of text to key.
    void AppendKey(std::string_view text, std::string& key) const;

private:
    struct Rule;
    std::shared_ptr<const Rule> rule_; // null for byte order
};

} // namespace vostrel
