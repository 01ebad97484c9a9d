// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/CellOrder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <stdexcept>

namespace vostrel {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

int CompareBytes(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

struct Decimal {
    bool negative = false;
    std::string_view whole;    // without leading zeros
    std::string_view fraction; // without trailing zeros
};

Decimal Split(std::string_view text)
{
    Decimal d;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        d.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    d.whole = text.substr(0, point);
    if (point != std::string_view::npos)
        d.fraction = text.substr(point + 1);
    while (!d.whole.empty() && d.whole.front() == '0')
        d.whole.remove_prefix(1);
    while (!d.fraction.empty() && d.fraction.back() == '0')
        d.fraction.remove_suffix(1);
    if (d.whole.empty() && d.fraction.empty())
        d.negative = false; // -0 is 0
    return d;
}

// The order of two magnitudes.
int CompareMagnitudes(const Decimal& a, const Decimal& b)
{
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int c = a.whole.compare(b.whole); c != 0)
        return Sign(c);
    const std::size_t common = std::min(a.fraction.size(), b.fraction.size());
    if (const int c = a.fraction.substr(0, common).compare(b.fraction.substr(0, common)); c != 0)
        return Sign(c);
    // The longer fraction has a digit that is not 0 past the other's end.
    return a.fraction.size() == b.fraction.size() ? 0 : (a.fraction.size() < b.fraction.size() ? -1 : 1);
}

int CompareDoubles(double a, double b)
{
    // NaN after every number, equal to itself.
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return int(aNan) - int(bNan);
    return (a > b) - (a < b);
}

// Numbers, then what is not a number in text order.
int CompareNumbers(std::string_view a, std::string_view b, bool exact, const TextOrder& text)
{
    if (exact) {
        const bool aPlain = IsPlainDecimal(a);
        const bool bPlain = IsPlainDecimal(b);
        if (aPlain && bPlain)
            return CompareDecimals(a, b);
        // A number in another form (1e+20 in a SQLite column declared
        // NUMERIC) meets the others as a floating-point one.
    }
    double x = 0;
    double y = 0;
    const bool aNumber = ParseDouble(a, x);
    const bool bNumber = ParseDouble(b, y);
    if (aNumber && bNumber)
        return CompareDoubles(x, y);
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    return text(a, b);
}

std::uint32_t Folded(std::uint32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 32;
    if (c >= 0x100 && c <= 0x137)
        return c | 1;
    if (c >= 0x139 && c <= 0x148)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177)
        return c | 1;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? c + 1 : c;
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2))
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

} // namespace

TextOrder LocaleTextOrder()
{
    std::locale locale = std::locale::classic();
    try {
        locale = std::locale("");
    } catch (const std::runtime_error&) {
        // A locale the system does not have: byte order, as the classic one.
    }
    return [locale](std::string_view a, std::string_view b) {
        const auto& collate = std::use_facet<std::collate<char>>(locale);
        return Sign(collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()));
    };
}

bool ParseDouble(std::string_view text, double& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool IsPlainDecimal(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

int CompareDecimals(std::string_view a, std::string_view b)
{
    const Decimal x = Split(a);
    const Decimal y = Split(b);
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    const int magnitude = CompareMagnitudes(x, y);
    return x.negative ? -magnitude : magnitude;
}

int CompareCells(const CellView& a, const CellView& b, CellKind kind, const TextOrder& text)
{
    if (a.isNull || b.isNull)
        return a.isNull == b.isNull ? 0 : (a.isNull ? -1 : 1);
    switch (kind) {
    case CellKind::Exact:
        return CompareNumbers(a.text, b.text, true, text);
    case CellKind::Float:
        return CompareNumbers(a.text, b.text, false, text);
    case CellKind::Time:
        // The ISO form the drivers give sorts in time order as it is written
        // (a longer fraction of a second after a shorter one of the same digits).
        return CompareBytes(a.text, b.text);
    case CellKind::Bytes:
        return CompareBytes(a.text, b.text);
    case CellKind::Text:
        return Sign(text(a.text, b.text));
    }
    return 0;
}

void AppendFolded(std::string& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            out += char(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead);
            ++p;
            continue;
        }
        // Two-byte sequences hold every letter folded here; each folds to
        // one of two bytes too.
        if ((lead & 0xE0) == 0xC0 && p + 1 < end && (p[1] & 0xC0) == 0x80) {
            const std::uint32_t c = Folded((std::uint32_t(lead & 0x1F) << 6) | (p[1] & 0x3F));
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
            p += 2;
            continue;
        }
        out += char(lead);
        ++p;
    }
}

} // namespace vostrel
