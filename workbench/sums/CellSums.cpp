// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sums/CellSums.h"

#include "workbench/rows/CellOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vostrel {

namespace {

// Adds b into a (both digits lowest first).
void AddDigits(std::string& a, std::string_view b)
{
    // Pads a so that every digit of b has a place to land; the loop below may then stop once b is
    // used up and no carry is left. "99" plus "1" gives "00" with a carry, which is pushed as a
    // new highest digit: "001", or 100.
    if (a.size() < b.size())
        a.append(b.size() - a.size(), '0');
    int carry = 0;
    for (std::size_t i = 0; i < a.size() && (i < b.size() || carry); ++i) {
        const int d = (a[i] - '0') + (i < b.size() ? b[i] - '0' : 0) + carry;
        a[i] = char('0' + d % 10);
        carry = d / 10;
    }
    if (carry)
        a.push_back(char('0' + carry));
}

void TrimHigh(std::string& digits)
{
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// Below zero, zero or above zero as a is less than, equal to or greater than b (digits lowest first).
int CompareDigits(std::string a, std::string b)
{
    // Both parameters are copies, so trimming leaves the caller's digits as they are. Without high
    // zeros the longer number is the greater one, and only equal lengths need a digit comparison
    // from the highest down.
    TrimHigh(a);
    TrimHigh(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// a - b, where a >= b (digits lowest first).
std::string SubtractDigits(std::string a, std::string_view b)
{
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int d = (a[i] - '0') - (i < b.size() ? b[i] - '0' : 0) - borrow;
        borrow = d < 0;
        a[i] = char('0' + (d < 0 ? d + 10 : d));
    }
    // The result keeps a's length, high zeros included; Written trims them.
    return a;
}

// Digits lowest first, scaled by scale, as a decimal text.
std::string Written(bool negative, std::string digits, std::size_t scale)
{
    if (digits.size() < scale + 1)
        digits.append(scale + 1 - digits.size(), '0');
    TrimHigh(digits);
    // Trimming may have eaten the zeros a small fraction needs, so at least one digit is put back
    // before the point: "5" at scale 2 becomes "500" and is written "0.05".
    if (digits.size() < scale + 1)
        digits.append(scale + 1 - digits.size(), '0');
    std::string out(digits.rbegin(), digits.rend());
    if (scale > 0)
        out.insert(out.size() - scale, 1, '.');
    // A negative value that rounds to nothing gets no sign: the average of a sum of -1 over 1000
    // numbers is "0", not "-0".
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    return negative && !zero ? "-" + out : out;
}

std::string WrittenDouble(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The whole text must be a finite number. The copy is there because strtod needs a terminating
// null, which a string_view does not promise. value is written even when the answer is false.
bool ParsedDouble(std::string_view text, double& value)
{
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(value);
}

double AsDouble(std::string_view text)
{
    double value = 0.0;
    ParsedDouble(text, value);
    return value;
}

} // namespace

SumKind SumKindOf(const TField& field)
{
    if (!field.IsNumeric())
        return SumKind::None;
    return field.Kind() == CellKind::Float ? SumKind::Float : SumKind::Exact;
}

void CellSums::Add(const CellView& cell, SumKind kind)
{
    // Counts nulls, cut-off texts and non-numbers too; numbers_ counts only what enters the sum
    // and is the average's divisor.
    ++cells_;
    if (cell.isNull || cell.truncated || kind == SumKind::None)
        return;
    std::string_view text = cell.text;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (kind == SumKind::Exact && IsPlainDecimal(text)) {
        // Raised before Extreme, which knows the first number by numbers_ being 1.
        ++numbers_;
        AddExact(text);
        Extreme(text, true);
        return;
    }
    // A floating-point column, or a value SQLite keeps as a double in a
    // column declared an integer or a decimal ("1.0e+20").
    double value = 0.0;
    if (!ParsedDouble(text, value))
        return;
    ++numbers_;
    anyFloat_ = true;
    floats_ += value;
    Extreme(text, false);
}

void CellSums::AddExact(std::string_view text)
{
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (fraction.size() > scale_) {
        const std::size_t more = fraction.size() - scale_;
        positive_.insert(0, more, '0');
        negative_.insert(0, more, '0');
        scale_ = fraction.size();
    }
    std::string digits(scale_ - fraction.size(), '0');
    digits.append(fraction.rbegin(), fraction.rend());
    digits.append(whole.rbegin(), whole.rend());
    AddDigits(negative ? negative_ : positive_, digits);
}

void CellSums::Extreme(std::string_view text, bool exact)
{
    // Two exact texts are compared as decimals, so digits beyond a double's precision still count;
    // one float on either side makes it a comparison of doubles. On a tie the earlier text stays.
    auto less = [](std::string_view a, bool aExact, std::string_view b, bool bExact) {
        return aExact && bExact ? CompareDecimals(a, b) < 0 : AsDouble(a) < AsDouble(b);
    };
    if (numbers_ == 1 || less(text, exact, least_, leastExact_)) {
        least_ = text;
        leastExact_ = exact;
    }
    if (numbers_ == 1 || less(greatest_, greatestExact_, text, exact)) {
        greatest_ = text;
        greatestExact_ = exact;
    }
}

SumsResult CellSums::Result() const
{
    SumsResult r;
    r.cells = cells_;
    r.numbers = numbers_;
    // Also keeps the divisions below from dividing by zero.
    if (numbers_ == 0)
        return r;
    // The smaller sum is taken from the greater, as SubtractDigits requires.
    const bool negative = CompareDigits(negative_, positive_) > 0;
    const std::string magnitude = negative ? SubtractDigits(negative_, positive_)
                                           : SubtractDigits(positive_, negative_);
    // A single float turns all four results into doubles; the exact part is joined to floats_ only
    // here.
    if (anyFloat_) {
        const double sum = std::strtod(Written(negative, magnitude, scale_).c_str(), nullptr) + floats_;
        r.sum = WrittenDouble(sum);
        r.average = WrittenDouble(sum / double(numbers_));
        r.least = WrittenDouble(AsDouble(least_));
        r.greatest = WrittenDouble(AsDouble(greatest_));
        return r;
    }
    r.sum = Written(negative, magnitude, scale_);
    // The average: long division of the sum, two places past the scale and
    // a third to round by, half away from zero.
    constexpr std::size_t kExtra = 2;
    std::string dividend(magnitude.rbegin(), magnitude.rend());
    dividend.append(kExtra + 1, '0');
    std::string quotient;
    unsigned long long remainder = 0;
    // The remainder stays below numbers_, so each step yields one digit. A sum of 2 over 3 numbers
    // divides "2000" into "0666"; the last 6 rounds up, giving 0.67.
    for (const char c : dividend) {
        remainder = remainder * 10 + unsigned(c - '0');
        quotient.push_back(char('0' + remainder / numbers_));
        remainder %= numbers_;
    }
    std::string low(quotient.rbegin(), quotient.rend()); // lowest first, scale_ + kExtra + 1 places
    const bool up = low[0] >= '5';
    low.erase(0, 1);
    if (up)
        AddDigits(low, "1");
    std::size_t places = scale_ + kExtra;
    // Drops zeros only from the two extra places: 5 over 2 goes from 2.50 to 2.5, while the
    // column's own scale is kept.
    while (places > scale_ && !low.empty() && low[0] == '0') {
        low.erase(0, 1);
        --places;
    }
    r.average = Written(negative, low, places);
    r.least = least_;
    r.greatest = greatest_;
    return r;
}

} // namespace vostrel
