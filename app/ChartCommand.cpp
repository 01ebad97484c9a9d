// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartCommand.h"

#include "app/ChartPage.h"
#include "app/PageControl.h"

namespace vostrel {

// Makes the chart page on the first Show() and from then on passes it the result pages' notices;
// before that the notices do nothing.
ChartCommand::ChartCommand(ResultPages& pages, TPageControl* tabs) : ResultView(pages), tabs_(tabs) {}

TChartPage* ChartCommand::Page() const { return page_; }

void ChartCommand::Show()
{
    if (!page_) {
        page_ = new TChartPage(tabs_);
        page_->setObjectName(QStringLiteral("Wykres"));
        tabs_->addTab(page_, QStringLiteral("Wykres"));
        page_->Follow(Pages().Shown().query, Pages().Shown().model, true);
    }
    tabs_->setCurrentWidget(page_);
}

void ChartCommand::PageShown(const ResultPages::Page& page)
{
    // With false the columns are refilled only when the query differs from the one followed, so a
    // notice for the same query keeps the chosen axes.
    if (page_)
        page_->Follow(page.query, page.model, false);
}

void ChartCommand::ResultRan(const ResultPages::Page& page)
{
    // A script's page that is not shown leaves the chart as it is.
    if (page_ && page.query == Pages().Shown().query)
        page_->Follow(page.query, page.model, true);
}

void ChartCommand::RowsChanged(const ResultPages::Page& page)
{
    if (page_ && page.query == Pages().Shown().query)
        page_->RowsChanged();
}

} // namespace vostrel
