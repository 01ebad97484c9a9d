// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of an ODBC data source file, read and changed one section at a
// time. unixODBC's own writer (SQLWritePrivateProfileString and the rest)
// rewrites the whole file from what it parsed: comments go and every other
// line is reformatted. Here only the lines of the section being changed are
// touched; everything else stays as it was, byte for byte.
#include "systools/IniEntries.h"
#include "systools/IniLines.h"

#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

class IniText {
public:
    explicit IniText(std::string text = {});

    const std::string& Text() const { return text_; }

    // Section names as written, in file order. Names match without regard
    // to ASCII case, as the driver manager matches them.
    std::vector<std::string> Sections() const;
    bool HasSection(std::string_view section) const;
    // The section's entries, names and values trimmed of blanks as the
    // driver manager reads them; a name given twice counts once (the first).
    IniEntries Entries(std::string_view section) const;

    // Gives the section exactly these entries. Lines whose name and value
    // stay keep their bytes, changed values are rewritten in place, dropped
    // names lose their line, new names follow the section's last entry;
    // comment lines stay. A missing section is added at the end of the file.
    void SetSection(std::string_view section, const IniEntries& entries);
    // Renames a section by rewriting its header line only.
    void RenameSection(std::string_view from, std::string_view to);
    // Removes the header and the lines up to its last entry (and the blank
    // lines right after it); a comment after the last entry stays, as it
    // usually speaks of what follows.
    void RemoveSection(std::string_view section);

private:
    using Line = IniLineSpan;
    std::vector<Line> Lines() const;
    std::string_view LineText(const Line& line) const; // without the line break
    // Index of the section's header line, or npos.
    std::size_t FindHeader(const std::vector<Line>& lines, std::string_view section) const;
    std::string LineBreak() const;

    std::string text_;
};

// Throws vostrel::Exception when the text cannot stand in an ini file as a
// section name, an entry's name or a value (a line break, a "]" in a name,
// a name starting with a comment or section mark or holding "=").
void CheckSectionName(std::string_view name);
void CheckEntry(std::string_view name, std::string_view value);

} // namespace vostrel
