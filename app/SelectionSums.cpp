// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SelectionSums.h"

#include "app/QtText.h"
#include "app/QueryGrid.h"
#include "systools/Exception.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"
#include "workbench/rows/CellRanges.h"
#include "workbench/rows/RowOrder.h"
#include "workbench/sums/CellSums.h"

#include <QBoxLayout>
#include <QItemSelectionModel>

#include <vector>

namespace vostrel {

namespace {

struct Block {
    CellRange cells; // of the rows shown
    // The query's rows that the rows shown are, in a sorted or filtered
    // order; empty in the engine's, where they are the same.
    std::vector<std::size_t> rows;
};

// How often a pass over a large selection looks whether it was stopped.
constexpr std::size_t kRowsBetweenChecks = 4096;

// Adds the cells of blocks that are among rowCount rows; cellOf(row, column) gives one.
template <class CellOf>
void SumBlocks(std::size_t rowCount, const CellOf& cellOf, const std::vector<Block>& blocks,
               const std::vector<SumKind>& kinds, CellSums& sums, const std::function<void()>& checkpoint = {})
{
    for (const Block& b : blocks)
        for (std::size_t shown = b.cells.top; shown <= b.cells.bottom; ++shown) {
            if (checkpoint && (shown - b.cells.top) % kRowsBetweenChecks == 0)
                checkpoint();
            const std::size_t r = b.rows.empty() ? shown : b.rows[shown - b.cells.top];
            if (r >= rowCount)
                continue;
            for (std::size_t c = b.cells.left; c <= b.cells.right && c < kinds.size(); ++c)
                sums.Add(cellOf(r, c), kinds[c]);
        }
}

QString LineText(const SumsResult& r)
{
    QString text = QStringLiteral("Zaznaczono: %1").arg(r.cells);
    if (r.numbers == 0)
        return text;
    return text + QStringLiteral(" · liczb: %1 · suma: %2 · średnia: %3 · najmniejsza: %4 · największa: %5")
                      .arg(r.numbers)
                      .arg(ToQString(r.sum), ToQString(r.average), ToQString(r.least), ToQString(r.greatest));
}

} // namespace

SelectionSums::SelectionSums(ResultPages& pages) : ResultView(pages)
{
    recount_.setSingleShot(true);
    recount_.setInterval(0);
    connect(&recount_, &QTimer::timeout, this, &SelectionSums::Recount);
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (!running_ || !running_->Ended())
            return;
        poll_.stop();
        running_.reset();
        if (result_ && result_->cells > 0)
            Show(LineText(*result_));
        else
            Show(QString()); // stopped, or failed with the query: the next selection sums again
        result_.reset();
    });
    Follow(pages.Shown());
}

SelectionSums::~SelectionSums() { Stop(); }

QLabel* SelectionSums::LineOf(const TDBGrid* grid) const
{
    const auto it = lines_.find(grid);
    return it == lines_.end() ? nullptr : it->second.data();
}

void SelectionSums::PageShown(const ResultPages::Page& page) { Follow(page); }
void SelectionSums::ResultRan(const ResultPages::Page& page)
{
    if (page.query == Pages().Shown().query)
        Follow(Pages().Shown());
}
void SelectionSums::RowsChanged(const ResultPages::Page& page)
{
    if (page.query == Pages().Shown().query)
        Follow(Pages().Shown());
}

void SelectionSums::Follow(const ResultPages::Page& page)
{
    page_ = page;
    disconnect(selection_);
    if (!page.grid)
        return;
    if (!lines_.count(page.grid)) {
        // Under the grid, in the layout of the sheet that holds it.
        auto* box = page.grid->parentWidget() ? qobject_cast<QBoxLayout*>(page.grid->parentWidget()->layout())
                                              : nullptr;
        if (!box)
            return;
        auto* line = new QLabel(page.grid->parentWidget());
        line->setObjectName(QStringLiteral("SumsLine"));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setContentsMargins(4, 1, 4, 1);
        // Holds its height when empty, so that the grid does not move.
        line->setMinimumHeight(line->fontMetrics().height() + 2);
        box->insertWidget(box->indexOf(page.grid) + 1, line);
        lines_[page.grid] = line;
    }
    if (QItemSelectionModel* model = page.grid->selectionModel())
        selection_ = connect(model, &QItemSelectionModel::selectionChanged, this, [this] { recount_.start(); });
    recount_.start();
}

void SelectionSums::Stop()
{
    poll_.stop();
    if (running_)
        running_->Cancel();
    running_.reset();
    result_.reset();
}

void SelectionSums::Show(const QString& text)
{
    if (QLabel* line = page_.grid ? LineOf(page_.grid) : nullptr)
        line->setText(text);
}

void SelectionSums::Recount()
{
    Stop();
    if (!page_.grid || !page_.query || !page_.grid->selectionModel() || !page_.query->Active()) {
        Show(QString());
        return;
    }
    // Rectangles of the selection may cover the same cells: each is summed once.
    const std::vector<CellRange> disjoint = DisjointRanges(page_.grid->SelectedRanges());
    const std::size_t cells = CellCount(disjoint);
    std::vector<Block> blocks;
    for (const CellRange& range : disjoint) {
        Block block{range, {}};
        // Copied at once: a million rows of Ctrl+A, one by one, held the window's thread for milliseconds.
        if (const RowOrder* order = page_.model ? page_.model->Order() : nullptr)
            block.rows.assign(order->Rows().begin() + std::ptrdiff_t(range.top),
                              order->Rows().begin() + std::ptrdiff_t(range.bottom) + 1);
        blocks.push_back(std::move(block));
    }
    if (cells == 0) {
        Show(QString());
        return;
    }
    std::vector<SumKind> kinds;
    for (const TField& field : page_.query->Fields())
        kinds.push_back(SumKindOf(field));
    if (cells <= kCellsSummedAtOnce) {
        CellSums sums;
        TQuery& query = *page_.query;
        SumBlocks(
            query.RecordCount(), [&query](std::size_t r, std::size_t c) { return query.Cell(r, c); }, blocks, kinds,
            sums);
        Show(LineText(sums.Result()));
        return;
    }
    Show(QStringLiteral("Zaznaczono: %1 · …").arg(cells));
    auto result = std::make_shared<SumsResult>();
    try {
        running_ = page_.query->PostPassOverRows(
            EngineWork::Sum, [blocks = std::move(blocks), kinds = std::move(kinds),
                              result](const RowCache& rows, const std::function<void()>& checkpoint) {
                CellSums sums;
                SumBlocks(
                    rows.RowCount(), [&rows](std::size_t r, std::size_t c) { return rows.Cell(r, c); }, blocks, kinds,
                    sums, checkpoint);
                *result = sums.Result();
            });
    } catch (const std::exception&) {
        Show(QString()); // the query was closed meanwhile
        return;
    }
    result_ = std::move(result);
    poll_.start();
}

} // namespace vostrel
