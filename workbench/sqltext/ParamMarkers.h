// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parameter markers in a statement: a colon followed by a name, outside text
// in single quotes, double quotes or backquotes, read as the dialect reads
// them (its escapes, its prefixed texts; backquotes where it has them). The
// name runs up to a blank, a line break, ")", "," or ";". Two colons in a
// row mark nothing.
#include "workbench/sqltext/SqlDialect.h"

#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

struct ParamMarker {
    std::size_t offset; // of the colon
    std::string name;
};

std::vector<ParamMarker> FindParamMarkers(std::string_view sql, const SqlDialect& dialect = kGenericSql);

} // namespace vostrel
