// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of tables and columns as a statement written for an engine must
// write them: the navigator's names dragged into the editor and its SELECT,
// the INSERT statements a result is exported as.
#include "workbench/engine/Engines.h"

#include <string>
#include <string_view>

namespace vostrel {

// Appends name quoted with quote, a quote inside the name written twice.
void AppendQuotedName(std::string& out, std::string_view name, std::string_view quote);

// A name as a statement of the engine must write it: quoted with quote only
// where an unquoted name would not name it (letters the engine folds,
// blanks and other marks, a leading digit, a reserved word); as it is where
// quote is empty (a driver that quotes nothing).
std::string SqlName(DbmsKind dbms, std::string_view quote, std::string_view name);

} // namespace vostrel
