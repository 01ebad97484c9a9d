// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Struktura": the fields of the result page shown, one line each, written
// again when another page is shown and when a statement has run into the
// page shown. A failed run leaves it as it was.
#include "app/ResultView.h"

namespace vostrel {

class TMemo;

class StructureListing : public ResultView {
public:
    // Lists into memo, which the window places on its page.
    StructureListing(ResultPages& pages, TMemo& memo);

    void PageShown(const ResultPages::Page& page) override;
    void ResultRan(const ResultPages::Page& page) override;

private:
    void List(const ResultPages::Page& page);

    TMemo& memo_;
};

} // namespace vostrel
