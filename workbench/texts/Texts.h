// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exact texts the window shows: the history lines, the field listing,
// the statement sent for the editor's lines, and the top-level error text.
#include "workbench/engine/FieldTypes.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

// The user's locale time separator (":" for most locales).
std::string LocaleTimeSeparator();
// "hh:nn:ss", 24-hour, two digits each, joined by separator.
std::string FormatTimeOfDay(const std::tm& time, std::string_view separator);
// The current local time of day, formatted as above with the locale's separator.
std::string CurrentTimestamp();

// "[" + timestamp + "] " + ms + "ms:"
std::string HistoryHeaderLine(std::string_view timestamp, std::uint32_t elapsedMs);
// text without leading and trailing characters whose code is U+0020 or lower.
std::string TrimControl(std::string_view text);
// "[" + timestamp + "] " + message, every line break in message (CR LF, LF
// or CR) made one blank, so that the failure takes one history line.
std::string FailureLine(std::string_view timestamp, std::string_view message);
// The history line of a finished export.
std::string ExportLine(std::string_view timestamp, std::string_view path, std::size_t rows, std::size_t cutValues);
// The history line after a script: "[" + timestamp + "] Script: 3 of 5
// statements, stopped at 4." where statement 4 failed or was cancelled, and
// "... Script: 5 of 5 statements." when every one ran.
std::string ScriptLine(std::string_view timestamp, std::size_t ran, std::size_t total, bool stopped);
// What the end of an export or a copy says when values were cut at BLOB SIZE.
std::string CutValuesNote(std::size_t cutValues, std::size_t blobSizeBytes);
// What the end of an export says when texts were cut to what a cell of its
// format holds (cellChars characters, a spreadsheet's).
std::string CutToCellNote(std::size_t cutTexts, std::size_t cellChars);

// What the ODBC command says where neither the data source window nor the
// user's data source file (userFile) could be opened: why, which file to edit
// and what to install.
std::string DataSourceWindowFailure(std::string_view reason, std::string_view userFile);

// "NAME ftString(30) " when the size is above 0, "NAME ftInteger" otherwise.
std::string FieldListingLine(std::string_view name, TFieldType type, std::int32_t size);
std::vector<std::string> FieldListing(const std::vector<TField>& fields);

// text with every line break in it (CR LF, LF or CR) replaced by replacement.
std::string ReplaceLineBreaks(std::string_view text, std::string_view replacement);

// The editor's lines, each followed by CR LF. Any of CR LF, LF or CR ends a
// line in the input; an empty text is one empty line.
std::string StatementText(std::string_view editorText);

// The top-level error text: a full stop is added when the message is not
// empty and its last character's code is above U+002E.
std::string WithFullStop(std::string_view message);
// The executable's file name up to its first full stop, every letter after
// the first in lower case: ".../VOSTREL.exe" gives "Vostrel".
std::string ApplicationTitle(std::string_view executablePath);

} // namespace vostrel
