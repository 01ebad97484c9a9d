// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/XlsxFormat.h"

#include "systools/Exception.h"
#include "workbench/export/XlsxLibrary.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>

namespace vostrel {

namespace {

// The number of the text at from, of exactly count digits.
bool Digits(std::string_view text, std::size_t from, std::size_t count, int& value)
{
    // Checked before any character is read, so callers may ask for digits past the end of a short
    // text. After a failure value may hold part of a number.
    if (from + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "HH:MM:SS" with an optional fraction, from at.
bool ParseTime(std::string_view text, std::size_t at, lxw_datetime& t)
{
    // The length is tested before the colons are indexed; Digits has its own test.
    if (!Digits(text, at, 2, t.hour) || text.size() < at + 8 || text[at + 2] != ':' || text[at + 5] != ':' ||
        !Digits(text, at + 3, 2, t.min))
        return false;
    const char* begin = text.data() + at + 6;
    const char* end = text.data() + text.size();
    // Reads the seconds with their fraction as one number, so 12:30:05.25 gives 5.25. It has to
    // use up the text: in 12:30:05+02 it stops at the plus sign, the parse fails and the value is
    // written as text.
    const auto [rest, error] = std::from_chars(begin, end, t.sec);
    return error == std::errc() && rest == end && rest - begin >= 2 && t.hour < 24 && t.min < 60 && t.sec < 60;
}

// "YYYY-MM-DD" from the start, years a spreadsheet's date holds.
bool ParseDate(std::string_view text, lxw_datetime& t)
{
    // An earlier year than 1900 fails here, and Row then writes the date as text.
    return Digits(text, 0, 4, t.year) && text.size() >= 10 && text[4] == '-' && text[7] == '-' &&
           Digits(text, 5, 2, t.month) && Digits(text, 8, 2, t.day) && t.year >= 1900 && t.month >= 1 &&
           t.month <= 12 && t.day >= 1 && t.day <= 31;
}

bool ParseDateTime(ValueKind kind, std::string_view text, lxw_datetime& t)
{
    // Clears the parts the kind does not set: a date has no time, a time has no date.
    t = {};
    switch (kind) {
    case ValueKind::Date:
        return text.size() == 10 && ParseDate(text, t);
    case ValueKind::Time:
        return ParseTime(text, 0, t);
    default:
        // The length is tested before the separator at position 10 is read. A timestamp with a
        // date alone fails and stays text.
        return ParseDate(text, t) && text.size() > 10 && (text[10] == ' ' || text[10] == 'T') && ParseTime(text, 11, t);
    }
}

// A plain number that a double keeps: at most 15 significant digits.
bool ParseNumber(std::string_view text, double& value)
{
    if (!IsPlainNumber(text))
        return false;
    // Zeros before the first other digit do not count, later ones do, and the exponent is left
    // out: 0.00120 has three significant digits. An identifier of 16 digits is refused, so it
    // stays text with its digits intact.
    int significant = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'e' || c == 'E')
            break;
        if (c < '0' || c > '9')
            continue;
        if (c != '0')
            leading = false;
        significant += leading ? 0 : 1;
    }
    // A plain number can still be beyond a double, as 1e999 is; from_chars then reports an error
    // and the value is written as text.
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return significant <= 15 && error == std::errc() && rest == text.data() + text.size();
}

// The first count characters of UTF-8 text, in bytes.
std::size_t Utf8Prefix(std::string_view text, std::size_t count)
{
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted, and the
    // loop stops on the first byte of the character after the last one kept. No character is
    // split: for two characters of "aéb", whose é takes two bytes, the result is 3.
    std::size_t i = 0;
    for (; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count-- == 0)
            break;
    return i;
}

std::string TemporaryWorkbookPath(const std::string& folder)
{
    std::random_device random;
    // Two 32-bit draws fill the 16 hexadecimal digits, which keeps exports running at once from
    // sharing a file name.
    const unsigned long long name = (static_cast<unsigned long long>(random()) << 32) ^ random();
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "vostrel-%016llx.xlsx", name);
    return (std::filesystem::path(folder) / buffer).string();
}

} // namespace

XlsxSink::XlsxSink(std::string path) : xlsx_(Xlsx()), file_(std::move(path))
{
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    // With no temporary folder to be found, the current directory is used.
    tmpdir_ = error ? std::string(".") : temporary.string();
    workbookPath_ = TemporaryWorkbookPath(tmpdir_);
    lxw_workbook_options options = {};
    // In this mode the library keeps only the current row in memory, so cells must be written row
    // by row, downwards; NewSheet and Row keep to that.
    options.constant_memory = LXW_TRUE;
    // The library takes a plain pointer; the string is a member, so it outlives the workbook.
    options.tmpdir = tmpdir_.data();
    workbook_ = xlsx_.workbook_new_opt(workbookPath_.c_str(), &options);
    if (!workbook_)
        throw Exception("Cannot start the workbook for " + NativePath(file_.Target()) + ": out of memory");
    bold_ = xlsx_.workbook_add_format(workbook_);
    xlsx_.format_set_bold(bold_);
    dateFormat_ = xlsx_.workbook_add_format(workbook_);
    xlsx_.format_set_num_format(dateFormat_, "yyyy-mm-dd");
    timeFormat_ = xlsx_.workbook_add_format(workbook_);
    xlsx_.format_set_num_format(timeFormat_, "hh:mm:ss");
    dateTimeFormat_ = xlsx_.workbook_add_format(workbook_);
    xlsx_.format_set_num_format(dateTimeFormat_, "yyyy-mm-dd hh:mm:ss");
}

XlsxSink::~XlsxSink()
{
    // Still set only when End has not got as far as closing: the workbook is then freed without
    // being finished.
    if (workbook_)
        xlsx_.lxw_workbook_free(workbook_);
    std::error_code ignored;
    // The temporary workbook goes after success and failure alike. The error_code form keeps a
    // failed removal from throwing out of a destructor.
    std::filesystem::remove(workbookPath_, ignored);
}

void XlsxSink::Check(int error, const char* what) const
{
    if (error != LXW_NO_ERROR)
        throw Exception(std::string("Cannot write the workbook ") + NativePath(file_.Target()) + " (" + what +
                        "): " + xlsx_.lxw_strerror(static_cast<lxw_error>(error)));
}

// Starts the next sheet, Arkusz1, Arkusz2 and so on, and writes its title row. Needs fields_
// filled, and leaves sheetRow_ at the first row under the title.
void XlsxSink::NewSheet()
{
    ++sheets_;
    const std::string name = "Arkusz" + std::to_string(sheets_);
    sheet_ = xlsx_.workbook_add_worksheet(workbook_, name.c_str());
    if (!sheet_)
        throw Exception("Cannot add a sheet to the workbook " + NativePath(file_.Target()));
    for (std::size_t c = 0; c < fields_.size(); ++c) {
        text_.assign(fields_[c].FieldName);
        Check(xlsx_.worksheet_write_string(sheet_, 0, lxw_col_t(c), text_.c_str(), bold_), "title");
    }
    xlsx_.worksheet_freeze_panes(sheet_, 1, 0);
    sheetRow_ = 1;
}

void XlsxSink::Begin(const std::vector<TField>& fields)
{
    fields_ = fields;
    kinds_.clear();
    for (const TField& field : fields_)
        kinds_.push_back(KindOf(field));
    NewSheet();
}

void XlsxSink::Row(const CellView* cells)
{
    // The title is row 0, so the last row allowed has the index kXlsxSheetRows itself. Were the
    // limit 3, rows 1 to 3 would fill the sheet and the fourth would open another. This comes
    // before row is computed, because NewSheet resets sheetRow_.
    if (sheetRow_ > kXlsxSheetRows)
        NewSheet();
    const auto row = lxw_row_t(sheetRow_);
    for (std::size_t c = 0; c < fields_.size(); ++c) {
        const CellView& cell = cells[c];
        summary_.cutValues += cell.truncated ? 1 : 0;
        if (cell.isNull || cell.text.empty())
            continue;
        const auto col = lxw_col_t(c);
        const ValueKind kind = kinds_[c];
        if (kind == ValueKind::Number) {
            double value = 0;
            // A number that does not parse, like a date further down, falls through to the text
            // branch, so its value is kept as it was read.
            if (ParseNumber(cell.text, value)) {
                Check(xlsx_.worksheet_write_number(sheet_, row, col, value, nullptr), "number");
                continue;
            }
        } else if (kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::DateTime) {
            lxw_datetime when;
            if (ParseDateTime(kind, cell.text, when)) {
                lxw_format* format = kind == ValueKind::Date   ? dateFormat_
                                     : kind == ValueKind::Time ? timeFormat_
                                                               : dateTimeFormat_;
                Check(xlsx_.worksheet_write_datetime(sheet_, row, col, &when, format), "date");
                continue;
            }
        }
        std::string_view text = cell.text;
        // A text has at least as many bytes as characters, so the cheap byte count rules out most
        // texts. One with more bytes may still fit; Utf8Prefix then returns its full size and
        // nothing is cut or counted.
        if (text.size() > kXlsxCellChars) {
            const std::size_t keep = Utf8Prefix(text, kXlsxCellChars);
            if (keep < text.size()) {
                text = text.substr(0, keep);
                ++summary_.cutToCell;
            }
        }
        text_.assign(text);
        Check(xlsx_.worksheet_write_string(sheet_, row, col, text_.c_str(), nullptr), "text");
    }
    ++sheetRow_;
    ++summary_.rows;
}

void XlsxSink::End()
{
    // The member is cleared before Check can throw, or the destructor would free the workbook a
    // second time.
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr; // closing frees it, whatever it returns
    Check(xlsx_.workbook_close(workbook), "close");
    std::FILE* in = std::fopen(workbookPath_.c_str(), "rb");
    if (!in)
        throw Exception("Cannot read the workbook made for " + NativePath(file_.Target()));
    std::string buffer(TextSink::kBufferBytes, '\0');
    bool failed = false;
    try {
        // fread gives 0 both at the end and on an error; ferror tells them apart, and has to be
        // asked before the file is closed.
        while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in))
            file_.Write(std::string_view(buffer.data(), got));
        failed = std::ferror(in) != 0;
    } catch (...) {
        // Write may throw, and the C file handle has no owner to close it.
        std::fclose(in);
        throw;
    }
    std::fclose(in);
    if (failed)
        throw Exception("Cannot read the workbook made for " + NativePath(file_.Target()));
    // Reached only when the whole workbook was read and handed on.
    file_.Commit();
}

} // namespace vostrel
