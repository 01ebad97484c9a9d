// SPDX-License-Identifier: GPL-3.0-or-later
// The locale's character set stands in for Windows' ANSI code page.
#include "settings/LegacyPassword.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace vostrel {

std::string CharsetToUtf8(std::string_view bytes, const char* charset)
{
    static constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    const iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1)) {
        // An unknown character set: keep ASCII, mark the rest.
        std::string out;
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80)
                out.push_back(c);
            else
                out += kReplacement;
        }
        return out;
    }
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, size_t(outPtr - buffer));
        if (r == size_t(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL (a sequence cut off at the end): one byte
            // becomes U+FFFD and the conversion goes on after it.
            out += kReplacement;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, size_t(outPtr - buffer));
    iconv_close(cd);
    return out;
}

std::string AnsiToUtf8(std::string_view bytes)
{
    // The character set the user's environment (LC_ALL, LC_CTYPE, LANG)
    // names, whether or not the program has called setlocale.
    std::string charset = "UTF-8";
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
        charset = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
    } else {
        charset = nl_langinfo(CODESET);
    }
    return CharsetToUtf8(bytes, charset.c_str());
}

} // namespace vostrel
