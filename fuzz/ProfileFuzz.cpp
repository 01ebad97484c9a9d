// SPDX-License-Identifier: GPL-3.0-or-later
// The profile-file layer on arbitrary file bytes: read, write and delete of
// one value. Properties: nothing fails on any file; a write then a read
// gives back the value (one without leading or trailing blanks, enclosing
// quotes or line breaks, which the layer trims or refuses); the write
// changes only the key's line or adds it (with its section header where
// missing), and the delete removes only that line: every other line stays
// byte for byte.
#include "fuzz/Require.h"
#include "settings/Profile.h"
#include "systools/Utf.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// The bytes a change replaced: before and after without their longest
// common beginning and end.
struct Change {
    std::string_view removed;
    std::string_view added;
};

Change Compare(std::string_view before, std::string_view after)
{
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {before.substr(prefix, before.size() - prefix - suffix),
            after.substr(prefix, after.size() - prefix - suffix)};
}

std::size_t Count(std::string_view s, char c) { return std::size_t(std::count(s.begin(), s.end(), c)); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

std::string Trimmed(std::string s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.pop_back();
    std::size_t first = 0;
    while (first < s.size() && IsBlank(s[first]))
        ++first;
    return s.substr(first);
}

// Text as the program has it: well-formed UTF-8, without the given characters.
std::string Clean(const std::string& raw, std::string_view banned)
{
    std::string s = vostrel::Utf16ToUtf8(vostrel::Utf8ToUtf16(raw));
    std::string out;
    for (char c : s)
        if (banned.find(c) == std::string_view::npos)
            out += c;
    return Trimmed(out);
}

std::string Name(FuzzedDataProvider& p, const char* usual)
{
    if (p.ConsumeBool())
        return usual;
    std::string name = Clean(p.ConsumeRandomLengthString(24), std::string_view("\r\n\0=[];", 7));
    return name.empty() ? usual : name;
}

std::string Value(FuzzedDataProvider& p)
{
    std::string value = Clean(p.ConsumeRandomLengthString(64), std::string_view("\r\n\0", 3));
    // A value that starts with a quote is not one the layer keeps as it is
    // when it also ends with that quote.
    while (!value.empty() && (value.front() == '"' || value.front() == '\''))
        value = Trimmed(value.substr(1));
    return value;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file of this process, on tmpfs where there is one (the layer syncs
// every file it writes). It is removed after every input; a run stopped in
// the middle of one (at its time limit, or on a finding) leaves it behind,
// so the files of processes that are gone are removed at the start.
const std::string& FilePath()
{
    static const std::string path = [] {
        const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        const std::string prefix = "vostrel-profile-fuzz-";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix) || !name.ends_with(".INI"))
                continue;
            const long pid = std::atol(name.c_str() + prefix.size());
            if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove(entry.path(), error);
        }
        return folder + "/" + prefix + std::to_string(getpid()) + ".INI";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider p(data, size);
    const std::string section = Name(p, "Settings");
    const std::string key = Name(p, "Alias");
    const std::string value = Value(p);
    const std::string original = p.ConsumeRemainingBytesAsString();

    const std::string& path = FilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(original.data(), std::streamsize(original.size()));
    }
    // UTF-16 files are rewritten from their decoded text: compared line by
    // line only in UTF-8 (with or without a byte-order mark).
    const bool utf16 = original.starts_with("\xFF\xFE") || original.starts_with("\xFE\xFF");

    (void)vostrel::ReadProfileValue(path, section, key);

    Require(vostrel::WriteProfileValue(path, section, key, value));
    Require(vostrel::ReadProfileValue(path, section, key) == value);
    const std::string written = ReadAll(path);
    if (!utf16) {
        // One place changed: the key's value, or lines added there. No line
        // end of the file is gone, so no other line changed or went.
        const Change change = Compare(original, written);
        Require(Count(change.removed, '\n') == 0 && Count(change.removed, '\r') == 0);
        Require(Count(change.added, '\n') + Count(change.added, '\r') <= 8);
    }

    Require(vostrel::DeleteProfileKey(path, section, key));
    const std::string deleted = ReadAll(path);
    if (!utf16) {
        // One line went, with its line end, and nothing else.
        const Change change = Compare(written, deleted);
        Require(change.added.empty());
        Require(Count(change.removed, '\n') <= 1 && Count(change.removed, '\r') <= 1);
        Require(written.size() - deleted.size() >= key.size() + 1);
    }
    // A second line of the same key, further down, may now be the first.
    const std::optional<std::string> after = vostrel::ReadProfileValue(path, section, key);
    Require(!after || deleted != written);
    unlink(path.c_str());
    return 0;
}
