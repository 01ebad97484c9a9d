// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The functions of libxlsxwriter that the workbook's writer calls, reached
// through this table. Off Windows the library is loaded when the first
// workbook is written, not when the program starts: it and the cryptography
// library it links took two of the fourteen milliseconds that the window
// adds to the start of a plain Qt program, for a format most sessions never
// write. The Windows program carries the library inside it.
#include <xlsxwriter.h>

namespace vostrel {

// Each function the writer calls, named once here for the table and its loading.
#define VOSTREL_XLSX_FUNCTIONS(X)                                                                                      \
    X(workbook_new_opt)                                                                                                \
    X(workbook_add_format)                                                                                             \
    X(workbook_add_worksheet)                                                                                          \
    X(workbook_close)                                                                                                  \
    X(lxw_workbook_free)                                                                                               \
    X(format_set_bold)                                                                                                 \
    X(format_set_num_format)                                                                                           \
    X(worksheet_write_string)                                                                                          \
    X(worksheet_write_number)                                                                                          \
    X(worksheet_write_datetime)                                                                                        \
    X(worksheet_freeze_panes)                                                                                          \
    X(lxw_strerror)

struct XlsxLibrary {
#define VOSTREL_XLSX_MEMBER(name) decltype(&::name) name;
    VOSTREL_XLSX_FUNCTIONS(VOSTREL_XLSX_MEMBER)
#undef VOSTREL_XLSX_MEMBER
};

// The library, loaded at the first call and kept; safe from any thread.
// Throws Exception, saying why, where it cannot be loaded (removed since the
// program was installed), and again at each later call.
const XlsxLibrary& Xlsx();

} // namespace vostrel
