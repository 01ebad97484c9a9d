// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A view that follows the result pages: "Struktura" now, and any pane that
// shows something of the page shown (a value, a chart, the selection's
// sums). It registers itself with the pages and hears from them; the window
// only creates it.
#include "app/ResultPages.h"

namespace vostrel {

class ResultView {
public:
    // Registers with pages for as long as the view lives.
    explicit ResultView(ResultPages& pages) : pages_(pages) { pages_.AddView(this); }
    virtual ~ResultView() { pages_.RemoveView(this); }
    ResultView(const ResultView&) = delete;
    ResultView& operator=(const ResultView&) = delete;

    // Another result page is shown now (pages.Shown() is page).
    virtual void PageShown(const ResultPages::Page& page) = 0;
    // A statement has run into page: its fields and first rows are new. Told
    // after the history's entry; a failed run tells nothing. What it throws
    // is reported as the run's failure.
    virtual void ResultRan(const ResultPages::Page& page) = 0;
    // The rows of page's result changed: rows fetched or taken in after an
    // export, their order changed, or the result closed or opened.
    virtual void RowsChanged(const ResultPages::Page& page) { (void)page; }

protected:
    ResultPages& Pages() const { return pages_; }

private:
    ResultPages& pages_;
};

} // namespace vostrel
