// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows program links libxlsxwriter's static library: the table holds
// its functions.
#include "workbench/export/XlsxLibrary.h"

namespace vostrel {

const XlsxLibrary& Xlsx()
{
#define VOSTREL_XLSX_LINKED(name) &::name,
    static const XlsxLibrary linked{VOSTREL_XLSX_FUNCTIONS(VOSTREL_XLSX_LINKED)};
#undef VOSTREL_XLSX_LINKED
    return linked;
}

} // namespace vostrel
