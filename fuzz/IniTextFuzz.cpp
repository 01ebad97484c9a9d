// SPDX-License-Identifier: GPL-3.0-or-later
// A data source file's text changed one data source at a time, on arbitrary
// files: setting, renaming or removing one data source leaves every byte
// before its header line and from the next header line on as it was; a new
// one only adds to the end; a refused change leaves the whole text; every
// other data source reads as before; and the data source reads back with the
// options it was given. The harness finds the header lines by its own
// reading (a line whose first byte after blanks and tabs is "[", the name up
// to "]").
#include "fuzz/Require.h"
#include "systools/Ascii.h"
#include "systools/Exception.h"
#include "workbench/datasources/IniText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using vostrel::IniEntries;
using vostrel::IniText;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Where the first header of section starts, and where the next header after
// it starts (or the end of the text).
struct Span {
    std::size_t begin = std::string::npos;
    std::size_t end = std::string::npos;
};

Span SpanOf(std::string_view text, std::string_view section)
{
    Span span;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        std::string_view line = text.substr(pos, next - pos);
        if (line.ends_with('\n'))
            line.remove_suffix(1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = Trim(line);
        if (!line.empty() && line[0] == '[') {
            if (span.begin != std::string::npos) {
                span.end = pos;
                return span;
            }
            const std::size_t close = line.find(']');
            const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? close : close - 1));
            if (vostrel::EqualIgnoringAsciiCase(name, section))
                span.begin = pos;
        }
        pos = next;
    }
    span.end = text.size();
    return span;
}

// name=value lines of the input as the options to give.
IniEntries EntriesOf(std::string_view input)
{
    IniEntries entries;
    while (!input.empty()) {
        const std::size_t nl = input.find('\n');
        const std::string_view line = input.substr(0, nl);
        const std::size_t eq = line.find('=');
        entries.emplace_back(std::string(line.substr(0, eq)),
                             eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1)));
        input.remove_prefix(nl == std::string_view::npos ? input.size() : nl + 1);
    }
    return entries;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = vostrel::AsciiLower(c);
    return s;
}

IniEntries Normalised(IniEntries entries)
{
    for (auto& e : entries)
        e.first = Lower(e.first);
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the change and the data source; the input up to
    // a zero byte is the file, the rest the options (and the new name).
    if (size < 1)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t zero = input.find('\0');
    const std::string file(input.substr(0, zero));
    const std::string_view rest = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
    const IniText old(file);
    const std::vector<std::string> sections = old.Sections();
    const int change = data[0] % 4;
    const std::string section = change == 3 || sections.empty() ? std::string("Fuzz new source")
                                                                : sections[data[0] / 4 % sections.size()];
    const Span span = SpanOf(file, section);
    const IniEntries entries = EntriesOf(rest);

    IniText text = old;
    bool refused = false;
    try {
        if (change == 1 && span.begin != std::string::npos)
            text.RenameSection(section, std::string(rest.substr(0, rest.find('\n'))));
        else if (change == 2)
            text.RemoveSection(section);
        else
            text.SetSection(section, entries);
    } catch (const vostrel::Exception&) {
        refused = true;
    }
    const std::string& now = text.Text();
    if (refused) {
        Require(now == file);
        return 0;
    }
    // Every other data source reads as it did (a name the change took or
    // gave aside: the first section of that name may now be another).
    const std::string renamed = change == 1 ? std::string(rest.substr(0, rest.find('\n'))) : std::string();
    for (const std::string& other : sections) {
        if (!vostrel::EqualIgnoringAsciiCase(other, section) && !vostrel::EqualIgnoringAsciiCase(other, renamed))
            Require(text.Entries(other) == old.Entries(other));
    }
    if (span.begin == std::string::npos) {
        Require(now.starts_with(file));
        return 0;
    }
    Require(now.size() >= span.begin + (file.size() - span.end));
    Require(now.compare(0, span.begin, file, 0, span.begin) == 0);
    Require(now.compare(now.size() - (file.size() - span.end), std::string::npos, file, span.end) == 0);
    if (change == 0 || change == 3) {
        // Each name once: the options read back are the ones given.
        IniEntries unique = Normalised(entries);
        const bool repeated = std::adjacent_find(unique.begin(), unique.end(), [](const auto& a, const auto& b) {
                                  return a.first == b.first;
                              }) != unique.end();
        if (!repeated)
            Require(Normalised(text.Entries(section)) == unique);
    }
    return 0;
}
