// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Pokaż wykres" in the grid's menu: the "Wykres" page, made with the first
// chart and put after the other pages (the window starts with its three),
// shown, and drawing the result page shown from then on.
#include "app/ResultView.h"

#include <QPointer>

namespace vostrel {

class TChartPage;
class TPageControl;

class ChartCommand : public ResultView {
public:
    ChartCommand(ResultPages& pages, TPageControl* tabs);

    // Makes the page where there is none yet, and shows it.
    void Show();
    // The "Wykres" page, once shown; null before.
    TChartPage* Page() const;

    void PageShown(const ResultPages::Page& page) override;
    void ResultRan(const ResultPages::Page& page) override;
    void RowsChanged(const ResultPages::Page& page) override;

private:
    TPageControl* tabs_;
    QPointer<TChartPage> page_;
};

} // namespace vostrel
