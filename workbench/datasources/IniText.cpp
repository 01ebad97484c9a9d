// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/datasources/IniText.h"

#include "systools/Ascii.h"
#include "systools/Exception.h"

#include <algorithm>

namespace vostrel {

namespace {

// Edits ini text held as one string: the section operations split it into line spans afresh, find
// the wanted header among them, and copy or cut byte ranges by those spans. Nothing parsed is kept
// between calls, so spans and the views made from them hold only until the text changes. Readers
// and writers classify lines through the same two helpers, so both see a section as running from
// its header to the next header line of whatever name. New names and values are checked before the
// text is touched, so a refused one leaves it as it was.
constexpr std::size_t npos = std::string::npos;

std::string_view Trim(std::string_view s) { return TrimIni(s, kOdbcIni); }

// The section name of a header line, or nothing when the line is none.
bool HeaderName(std::string_view line, std::string_view& name)
{
    // The name is a view into the line passed in, so it lives no longer than that text; on false
    // it is left untouched.
    const IniLine read = ReadIniLine(line, kOdbcIni);
    if (read.kind != IniLineKind::Header)
        return false;
    name = read.name;
    return true;
}

// The name and value of an entry line, or nothing for a blank, comment or
// other line: the driver manager skips a line without "=" or without a name.
bool EntryOf(std::string_view line, std::string_view& name, std::string_view& value)
{
    const IniLine read = ReadIniLine(line, kOdbcIni);
    if (read.kind != IniLineKind::Entry || !read.hasEquals || read.name.empty())
        return false;
    name = read.name;
    value = read.value;
    return true;
}

bool SameName(std::string_view a, std::string_view b) { return EqualIgnoringAsciiCase(a, b); }

// Ends the text's last line before more is added. A last line may end in a
// lone carriage return: it gets its line feed only, as another carriage
// return would become part of that line's value or section name.
void EndLastLine(std::string& text, const std::string& br)
{
    if (text.empty() || text.back() == '\n')
        return;
    text += text.back() == '\r' ? std::string("\n") : br;
}

} // namespace

IniText::IniText(std::string text) : text_(std::move(text)) {}

std::vector<IniText::Line> IniText::Lines() const { return SplitIniLines(text_, kOdbcIni); }

// The view points into text_ and dangles once text_ is changed or replaced.
std::string_view IniText::LineText(const Line& line) const
{
    return std::string_view(text_).substr(line.begin, line.textEnd - line.begin);
}

std::string IniText::LineBreak() const
{
    // The first line break decides for the whole text; a text without one gets a plain line feed.
    // The test for nl > 0 keeps the look-back inside the string when the text starts with a line
    // feed.
    const std::size_t nl = text_.find('\n');
    return nl != npos && nl > 0 && text_[nl - 1] == '\r' ? "\r\n" : "\n";
}

std::size_t IniText::FindHeader(const std::vector<Line>& lines, std::string_view section) const
{
    // The first match wins, so a second section of the same name is listed by Sections but not
    // reached by reads or changes.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (HeaderName(LineText(lines[i]), name) && SameName(name, section))
            return i;
    }
    return npos;
}

std::vector<std::string> IniText::Sections() const
{
    std::vector<std::string> names;
    for (const Line& line : Lines()) {
        std::string_view name;
        if (HeaderName(LineText(line), name))
            names.emplace_back(name);
    }
    return names;
}

bool IniText::HasSection(std::string_view section) const { return FindHeader(Lines(), section) != npos; }

IniEntries IniText::Entries(std::string_view section) const
{
    const std::vector<Line> lines = Lines();
    IniEntries entries;
    std::size_t i = FindHeader(lines, section);
    if (i == npos)
        return entries;
    for (++i; i < lines.size(); ++i) {
        std::string_view name, value;
        if (HeaderName(LineText(lines[i]), name))
            break;
        if (!EntryOf(LineText(lines[i]), name, value))
            continue;
        // Names are compared without case here too: "Port=1" followed by "PORT=2" yields just Port
        // with 1.
        const bool seen =
            std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return SameName(e.first, name); });
        if (!seen)
            entries.emplace_back(name, value);
    }
    return entries;
}

void IniText::SetSection(std::string_view section, const IniEntries& entries)
{
    CheckSectionName(section);
    for (const auto& [name, value] : entries)
        CheckEntry(name, value);
    const std::string br = LineBreak();
    const std::vector<Line> lines = Lines();
    const std::size_t header = FindHeader(lines, section);
    if (header == npos) {
        // A blank line sets the new section apart unless the text is empty or already ends in one:
        // "[A]\nx=1" first gets its missing line break, then the blank line, then the new header.
        const bool blankLast = text_.empty() || Trim(LineText(lines.back())).empty();
        EndLastLine(text_, br);
        if (!blankLast)
            text_ += br;
        text_ += '[' + std::string(section) + ']' + br;
        for (const auto& [name, value] : entries)
            text_ += name + '=' + value + br;
        return;
    }
    // The result is built in a separate string because the line spans are offsets into text_,
    // which must stay unchanged until the last copy.
    std::string out = text_.substr(0, lines[header].end);
    EndLastLine(out, br);
    std::vector<bool> written(entries.size(), false);
    // Where the entries not yet in the file go: after the last entry line.
    std::size_t i = header + 1;
    // Staying equal to header means the section has no entry line.
    std::size_t lastEntry = header;
    for (std::size_t j = header + 1; j < lines.size(); ++j) {
        std::string_view name, value;
        if (HeaderName(LineText(lines[j]), name))
            break;
        if (EntryOf(LineText(lines[j]), name, value))
            lastEntry = j;
    }
    // Relies on written being complete, so it may run only once the section's last entry line has
    // been handled; earlier it would add names that a later line still holds.
    const auto addNew = [&] {
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (written[k])
                continue;
            // The file's last line may have had no line break.
            EndLastLine(out, br);
            out += entries[k].first + '=' + entries[k].second + br;
        }
    };
    // The loop below starts after the header and so would not meet this index; new entries go
    // directly under the header instead.
    if (lastEntry == header)
        addNew();
    // With x=1, a comment, y=2 and a second comment in the file, and x=5, z=3 wanted: x is
    // rewritten, the first comment copied, y dropped, z=3 added in y's place as that was the last
    // entry, then the second comment copied.
    for (; i < lines.size(); ++i) {
        std::string_view name, value;
        const std::string_view text = LineText(lines[i]);
        if (HeaderName(text, name))
            break;
        if (EntryOf(text, name, value)) {
            const auto it =
                std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return SameName(e.first, name); });
            const std::size_t k = std::size_t(it - entries.begin());
            // An entry line that fails this test is left out of the result: either its name is no
            // longer wanted, or it repeats a name already written, which reading would ignore
            // anyway.
            if (it != entries.end() && !written[k]) {
                written[k] = true;
                // The value compared is the trimmed one, so spacing around it survives when it is
                // unchanged. A rewritten line keeps the file's spelling of the name, and a last
                // line without a line feed gets no break here.
                if (value == it->second)
                    out.append(text_, lines[i].begin, lines[i].end - lines[i].begin);
                else
                    out +=
                        std::string(name) + '=' + it->second + (text_[lines[i].end - 1] == '\n' ? br : std::string());
            }
        } else {
            out.append(text_, lines[i].begin, lines[i].end - lines[i].begin);
        }
        // Tested even when the last entry line was itself dropped, so its place still receives the
        // new entries.
        if (i == lastEntry)
            addNew();
    }
    // The loop stopped at the next header; from there on the bytes are copied as they are.
    if (i < lines.size())
        out.append(text_, lines[i].begin, npos);
    text_ = std::move(out);
}

void IniText::RenameSection(std::string_view from, std::string_view to)
{
    CheckSectionName(to);
    const std::vector<Line> lines = Lines();
    const std::size_t header = FindHeader(lines, from);
    if (header == npos)
        throw Exception("No data source named " + std::string(from));
    const std::size_t lineEnd = lines[header].begin + LineText(lines[header]).size();
    // Only the line's own break is carried over; whatever else stood on the header line is
    // replaced.
    const std::string rest = text_.substr(lineEnd, lines[header].end - lineEnd);
    text_.replace(lines[header].begin, lines[header].end - lines[header].begin, '[' + std::string(to) + ']' + rest);
}

void IniText::RemoveSection(std::string_view section)
{
    const std::vector<Line> lines = Lines();
    const std::size_t header = FindHeader(lines, section);
    // A missing section is no error here, unlike in RenameSection.
    if (header == npos)
        return;
    std::size_t last = header;
    std::size_t j = header + 1;
    for (; j < lines.size(); ++j) {
        std::string_view name, value;
        if (HeaderName(LineText(lines[j]), name))
            break;
        if (EntryOf(LineText(lines[j]), name, value))
            last = j;
    }
    // Comments between entries go with them. For a header, x=1, a blank line, a comment and the
    // next header, last is 1 and end moves from 2 to 3, so the erase stops just before the
    // comment.
    std::size_t end = last + 1;
    while (end < j && Trim(LineText(lines[end])).empty())
        ++end;
    const std::size_t to = end < lines.size() ? lines[end].begin : text_.size();
    text_.erase(lines[header].begin, to - lines[header].begin);
}

void CheckSectionName(std::string_view name)
{
    const std::string_view t = Trim(name);
    // A size that differs after trimming means blanks at an end, which reading would strip, so the
    // section could not be found by the name given.
    if (t.empty() || t.size() != name.size() || name.find_first_of("[]\r\n") != npos)
        throw Exception("A data source name must not be empty, begin or end with a blank, or hold \"[\", \"]\" or a "
                        "line break: \"" +
                        std::string(name) + "\"");
}

void CheckEntry(std::string_view name, std::string_view value)
{
    const std::string_view t = Trim(name);
    // The name is read as a line of its own to see that it would not be taken for a header or a
    // comment.
    if (t.empty() || t.size() != name.size() || name.find_first_of("=\r\n") != npos ||
        ReadIniLine(name, kOdbcIni).kind != IniLineKind::Entry)
        throw Exception("Not a valid option name: \"" + std::string(name) + "\"");
    // Blanks at the ends would be lost on reading, so the value would not come back as given; an
    // empty value passes.
    if (value.find_first_of("\r\n") != npos || Trim(value).size() != value.size())
        throw Exception("The value of " + std::string(name) + " must be one line without blanks at its ends");
}

} // namespace vostrel
