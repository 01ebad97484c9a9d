// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/texts/Texts.h"

#include "systools/Utf.h"
#include "workbench/engine/FieldTypes.h"

#include <cwctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace vostrel {

namespace {
// Keeps only the last two decimal digits, with a leading zero where needed: 7 gives "07" and 123
// gives "23". v must not be negative, because its remainder would then give characters below '0'.
std::string TwoDigits(int v)
{
    std::string s(2, '0');
    s[0] = char('0' + (v / 10) % 10);
    s[1] = char('0' + v % 10);
    return s;
}

#ifndef _WIN32
// The separator a strftime pattern puts between hours and minutes.
std::string SeparatorFromPattern(std::string_view pattern)
{
    // The bound leaves room for the letter after each '%', so a lone '%' at the end is never read
    // past. For "%H:%M:%S" the first pass finds 'H', from is 2, to is 3, and ":" is returned.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        char c = pattern[i + 1];
        if (c == 'E' || c == 'O') { // modifiers such as %OH
            if (i + 2 >= pattern.size())
                break;
            c = pattern[i + 2];
            // Moves i onto the modifier, so that from below starts after the real conversion
            // letter: in "%OH.%OM" from is 3 and the result is ".".
            ++i;
        }
        // These conversions stand for a whole time, so the pattern itself holds no separator to
        // copy.
        if (c == 'T' || c == 'R' || c == 'r')
            return ":";
        if (c == 'H' || c == 'I' || c == 'k' || c == 'l') {
            const std::size_t from = i + 2;
            const std::size_t to = pattern.find('%', from);
            // An hour followed at once by another '%', or by no further conversion, has no text to
            // take as a separator; the search then ends with the colon below.
            if (to != std::string_view::npos && to > from)
                return std::string(pattern.substr(from, to - from));
            break;
        }
    }
    return ":";
}
#endif
} // namespace

std::string LocaleTimeSeparator()
{
#ifdef _WIN32
    wchar_t buffer[8] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, buffer, 8);
    // The count includes the terminating null: 0 is a failure and 1 an empty separator, and both
    // fall back to a colon. Below, n - 1 leaves the null out of the text.
    if (n <= 1)
        return ":";
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), std::size_t(n - 1)));
#else
    // The user's locale from the environment, whatever the process's global
    // locale is. The environment's locale stays what it was at start, and
    // making a locale object is most of a script's history line: read once.
    static const std::string separator = [] {
        // The empty name selects the locale set in the environment, and only its time category is
        // asked for. The process's global locale is not changed.
        locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        if (!user)
            return std::string(":");
        // The pattern belongs to the locale object, so the separator is copied into a string of
        // its own before freelocale.
        std::string found = SeparatorFromPattern(nl_langinfo_l(T_FMT, user));
        freelocale(user);
        return found;
    }();
    return separator;
#endif
}

std::string FormatTimeOfDay(const std::tm& time, std::string_view separator)
{
    std::string s = TwoDigits(time.tm_hour);
    s += separator;
    s += TwoDigits(time.tm_min);
    s += separator;
    s += TwoDigits(time.tm_sec);
    return s;
}

std::string CurrentTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two platforms take these arguments in opposite order. Both calls fill the caller's own
    // tm rather than the shared one std::localtime returns.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return FormatTimeOfDay(local, LocaleTimeSeparator());
}

std::string HistoryHeaderLine(std::string_view timestamp, std::uint32_t elapsedMs)
{
    std::string s = "[";
    s += timestamp;
    s += "] ";
    s += std::to_string(elapsedMs);
    s += "ms:";
    return s;
}

std::string TrimControl(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative there and be trimmed as if they were controls. A text of nothing but blanks stops
    // at begin == end and gives an empty string.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string FailureLine(std::string_view timestamp, std::string_view message)
{
    std::string s = "[";
    s += timestamp;
    s += "] ";
    // One failure, one line: several diagnostic records, or one record with
    // line breaks of its own, would otherwise take several history lines.
    s += ReplaceLineBreaks(message, " ");
    return s;
}

std::string ExportLine(std::string_view timestamp, std::string_view path, std::size_t rows, std::size_t cutValues)
{
    std::string s = "[";
    s += timestamp;
    s += "] CSV: ";
    s += path;
    s += " (wiersze: " + std::to_string(rows) + ", obcięte wartości: " + std::to_string(cutValues) + ")";
    return s;
}

std::string ScriptLine(std::string_view timestamp, std::size_t ran, std::size_t total, bool stopped)
{
    std::string s = "[";
    s += timestamp;
    s += "] Script: " + std::to_string(ran) + " of " + std::to_string(total) + " statements";
    // ran counts the statements before the one that stopped the script, so that one's number,
    // counted from 1, is ran + 1.
    if (stopped)
        s += ", stopped at " + std::to_string(ran + 1);
    return s + ".";
}

std::string CutValuesNote(std::size_t cutValues, std::size_t blobSizeBytes)
{
    // The division drops any part of a kilobyte: 1536 bytes are shown as 1 KB.
    return "Values cut at BLOB SIZE (" + std::to_string(blobSizeBytes / 1024) + " KB): " + std::to_string(cutValues) +
           ". They are given as they were fetched, up to that size.";
}

std::string CutToCellNote(std::size_t cutTexts, std::size_t cellChars)
{
    return "Texts longer than a cell holds (" + std::to_string(cellChars) +
           " characters), cut there: " + std::to_string(cutTexts) + ".";
}

std::string DataSourceWindowFailure(std::string_view reason, std::string_view userFile)
{
    std::string s = "Cannot open the ODBC data source window: ";
    s += reason;
    s += "\n\nThe data sources can be changed in the file ";
    s += userFile;
    s += " with a text editor, or a program to manage them (ODBCManageDataSourcesQ5) or xdg-open (Debian: "
         "xdg-utils) can be installed.";
    return s;
}

std::string FieldListingLine(std::string_view name, TFieldType type, std::int32_t size)
{
    std::string s(name);
    s += ' ';
    s += FieldTypeName(type);
    // A negative size is treated like zero: no parentheses, and no blank at the end of the line.
    if (size > 0) {
        s += '(';
        s += std::to_string(size);
        s += ") ";
    }
    return s;
}

std::vector<std::string> FieldListing(const std::vector<TField>& fields)
{
    std::vector<std::string> lines;
    lines.reserve(fields.size());
    for (const TField& f : fields)
        lines.push_back(FieldListingLine(f.FieldName, f.DataType, f.Size));
    return lines;
}

std::string ReplaceLineBreaks(std::string_view text, std::string_view replacement)
{
    std::string s;
    // Only a starting capacity; a replacement longer than the break it stands for can make the
    // string grow.
    s.reserve(text.size());
    std::size_t i = 0;
    while (true) {
        const std::size_t end = text.find_first_of("\r\n", i);
        // The rest after the last break, which is also the way out for an empty text. When the
        // text ends in a break, i equals its size and substr gives an empty piece without
        // throwing.
        if (end == std::string_view::npos) {
            s += text.substr(i);
            return s;
        }
        s += text.substr(i, end - i);
        s += replacement;
        // CR LF is stepped over as one break, while LF CR counts as two. With " " as the
        // replacement, "a\r\n\nb" becomes "a", two blanks and "b". The size check keeps a CR at
        // the very end from reading past the text.
        i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

std::string StatementText(std::string_view editorText)
{
    // Breaks are made uniform first, then the last line gets its own: "a\nb" gives "a\r\nb\r\n". A
    // text already ending in a break therefore ends with an empty line: "a\n" gives "a\r\n\r\n".
    std::string s = ReplaceLineBreaks(editorText, "\r\n");
    s += "\r\n";
    return s;
}

std::string WithFullStop(std::string_view message)
{
    std::string s(message);
    // An empty string has no last character, and back() must not be called on it.
    if (s.empty())
        return s;
    // The last character, not the last byte: any multi-byte UTF-8 character is above U+002E.
    const auto last = static_cast<unsigned char>(s.back());
    // A full stop is not doubled, and '!' or ')' stay as they are because their codes are lower.
    // '?' is higher, so "Why?" becomes "Why?.".
    if (last >= 0x80 || last > 0x2E)
        s += '.';
    return s;
}

std::string ApplicationTitle(std::string_view executablePath)
{
    const std::size_t slash = executablePath.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    // Without a full stop find gives npos, and substr then keeps the whole name.
    name = name.substr(0, name.find('.'));
    // Lower case is worked out on UTF-16 units, since single bytes of a multi-byte UTF-8 character
    // are not letters.
    std::u16string wide = Utf8ToUtf16(name);
    // Starting at 1 keeps the first unit's case and also passes over an empty name.
    for (std::size_t i = 1; i < wide.size(); ++i) {
        // Halves of a surrogate pair are left alone: neither is a character by itself, and
        // changing one would break the pair.
        if (wide[i] < 0xD800 || wide[i] > 0xDFFF)
            wide[i] = char16_t(std::towlower(static_cast<wint_t>(wide[i])));
    }
    return Utf16ToUtf8(wide);
}

} // namespace vostrel
