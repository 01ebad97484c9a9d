#include "workbench/sqltext/ParamMarkers.h"

namespace vostrel {

namespace {
bool EndsName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')' || c == ',' || c == ';'; }
} // namespace

std::vector<ParamMarker> FindParamMarkers(std::string_view sql)
{
    std::vector<ParamMarker> markers;
    char quote = 0; // the quote character of the literal we are in, if any
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (quote) {
            if (c == quote)
                quote = 0; // a doubled quote closes and reopens: same result
            ++i;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            ++i;
        } else if (c == ':') {
            if (i + 1 < sql.size() && sql[i + 1] == ':') {
                i += 2; // a cast such as x::int marks nothing
                continue;
            }
            std::size_t end = i + 1;
            while (end < sql.size() && !EndsName(sql[end]))
                ++end;
            if (end > i + 1)
                markers.push_back({i, std::string(sql.substr(i + 1, end - i - 1))});
            i = end;
        } else {
            ++i;
        }
    }
    return markers;
}

} // namespace vostrel
