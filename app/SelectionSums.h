// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line under the result grid that sums the selected cells, as a
// spreadsheet's does: how many cells, and of the numbers among them their
// sum, average, least and greatest (workbench/sums/). A large selection
// (Ctrl+A over a million rows) is summed on the engine thread, "…" standing
// in the line meanwhile; the line is empty when nothing is selected.
#include "app/ResultView.h"

#include <QLabel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>

namespace vostrel {

class EngineCall;
class TDBGrid;
struct SumsResult;

class SelectionSums : public QObject, public ResultView {
    Q_OBJECT
public:
    // Selections of up to this many cells are summed at once on the window's thread.
    static constexpr std::size_t kCellsSummedAtOnce = 20000;

    explicit SelectionSums(ResultPages& pages);
    ~SelectionSums() override;

    // The line under grid, made the first time its page was shown.
    QLabel* LineOf(const TDBGrid* grid) const;

    void PageShown(const ResultPages::Page& page) override;
    void ResultRan(const ResultPages::Page& page) override;
    void RowsChanged(const ResultPages::Page& page) override;

private:
    void Follow(const ResultPages::Page& page);
    void Recount();
    void Stop();
    void Show(const QString& text);

    ResultPages::Page page_;
    std::map<const TDBGrid*, QPointer<QLabel>> lines_;
    QMetaObject::Connection selection_;
    // A selection's change is summed once the events of the change are in.
    QTimer recount_;
    // Looks, while the engine sums, whether it is done.
    QTimer poll_;
    std::shared_ptr<EngineCall> running_;
    std::shared_ptr<SumsResult> result_;
    QString counted_;
};

} // namespace vostrel
