// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reader of INI lines. Two kinds of INI file pass through the
// program and each is read as its own owner reads it: the settings file as
// the Windows profile functions read it, and the ODBC data source files as
// unixODBC's driver manager reads them. What differs between them is data,
// a dialect, not a second reader:
//
//   what                      settings file            data source file
//   ------------------------  -----------------------  -------------------------
//   blanks trimmed            space, tab, VT, FF and   space and tab
//                             0x1A (the old DOS end
//                             of file)
//   a comment line            first mark ";"           first mark ";" or "#"
//   a header "[name]"         ends at the line's last  ends at the first "]", or
//                             "]"; without one the     at the line's end when
//                             line is no header        there is none
//   a line break              "\r\n", "\n" or a lone   "\n", with a "\r" before
//                             "\r"                     it (or at the text's end)
//                                                      belonging to the break; a
//                                                      lone "\r" inside a line
//                                                      is part of its text
//
// Which entry lines count is each caller's rule, since it follows from what
// the owner does with them: the profile functions find a key without "="
// (and read it as having no value), the driver manager skips such a line
// and an entry without a name.
#include <cstddef>
#include <string_view>
#include <vector>

namespace vostrel {

enum class IniHeaderEnd {
    LastBracket,       // "[a]b]" names "a]b"; "[a" is no header
    FirstBracketOrEnd, // "[a]b]" names "a"; "[a" names "a"
};

enum class IniLineBreaks {
    CrLfCrOrLf, // each of "\r\n", "\n" and "\r" ends a line
    Lf,         // "\n" ends a line; one "\r" before it goes with it
};

struct IniDialect {
    std::string_view blanks;
    std::string_view commentMarks; // a line whose first character after blanks is one of these
    IniHeaderEnd headerEnd;
    IniLineBreaks lineBreaks;
};

inline constexpr IniDialect kProfileIni{std::string_view(" \t\v\f\x1A"), ";", IniHeaderEnd::LastBracket,
                                        IniLineBreaks::CrLfCrOrLf};
inline constexpr IniDialect kOdbcIni{" \t", ";#", IniHeaderEnd::FirstBracketOrEnd, IniLineBreaks::Lf};

// One line of a text: its own characters are [begin, textEnd), its line
// break [textEnd, end); the last line's break may be empty.
struct IniLineSpan {
    std::size_t begin = 0;
    std::size_t textEnd = 0;
    std::size_t end = 0;
};

std::vector<IniLineSpan> SplitIniLines(std::string_view text, const IniDialect& dialect);

std::string_view TrimIni(std::string_view s, const IniDialect& dialect);

enum class IniLineKind { Blank, Comment, Header, Entry };

// What one line (without its line break) is. Names and values come trimmed;
// a value keeps its quotes. An entry line without "=" has the whole trimmed
// line as its name and hasEquals false.
struct IniLine {
    IniLineKind kind = IniLineKind::Blank;
    std::string_view name;  // the section's name for a header, the entry's name for an entry
    std::string_view value; // an entry's value
    bool hasEquals = false;
};

IniLine ReadIniLine(std::string_view line, const IniDialect& dialect);

} // namespace vostrel
