// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GridFindBar.h"

#include "app/QtText.h"
#include "app/QueryGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace vostrel {

// Builds the search bar laid over a result grid and steps the grid's current cell through the
// matching rows. Find asks Matches for the row list, which is kept in matches_ until Forget drops
// it, so repeated steps do not search again. Changes to the text or the check boxes, and
// RowsReset, go through Forget. Filtering goes through ApplyFilter, which hands the model a new
// arrangement; row numbers found before that no longer hold.
TGridFindBar::TGridFindBar(TDBGrid* grid)
    : QFrame(grid), FindEdit(new QLineEdit(this)), MatchCase(new QCheckBox(QStringLiteral("Wielkość liter"), this)),
      CurrentColumn(new QCheckBox(QStringLiteral("Tylko bieżąca kolumna"), this)),
      OnlyMatching(new QCheckBox(QStringLiteral("Tylko pasujące"), this)), Count(new QLabel(this)),
      NextButton(new QPushButton(QStringLiteral("Następny"), this)),
      PreviousButton(new QPushButton(QStringLiteral("Poprzedni"), this)), grid_(grid)
{
    setObjectName(QStringLiteral("GridFindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    FindEdit->setObjectName(QStringLiteral("GridFindEdit"));
    FindEdit->setAccessibleName(QStringLiteral("Znajdź"));
    FindEdit->setClearButtonEnabled(true);
    Count->setObjectName(QStringLiteral("GridFindCount"));
    for (QPushButton* button : {NextButton, PreviousButton})
        button->setAutoDefault(false);
    auto* close = new QToolButton(this);
    close->setAccessibleName(QStringLiteral("Zamknij"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Znajdź:"), this));
    layout->addWidget(FindEdit, 1);
    layout->addWidget(Count);
    layout->addWidget(NextButton);
    layout->addWidget(PreviousButton);
    layout->addWidget(MatchCase);
    layout->addWidget(CurrentColumn);
    layout->addWidget(OnlyMatching);
    layout->addWidget(close);

    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { Find(true); });
    connect(NextButton, &QPushButton::clicked, this, [this] { Find(true); });
    connect(PreviousButton, &QPushButton::clicked, this, [this] { Find(false); });
    connect(close, &QToolButton::clicked, this, &TGridFindBar::Close);
    // Typing only drops the matches; a filter already on stays as it was until the next search
    // compares it with the field.
    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        Forget();
        // An empty field shows every row again.
        if (text.isEmpty())
            ApplyFilter();
    });
    for (QCheckBox* box : {MatchCase, CurrentColumn}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            Forget();
            if (OnlyMatching->isChecked())
                ApplyFilter();
        });
    }
    connect(OnlyMatching, &QCheckBox::toggled, this, [this] {
        Forget();
        ApplyFilter();
    });
    // A child widget would otherwise appear together with its parent; Open shows it.
    hide();
}

// Null when the grid has no model or one of another type, so callers check before use.
TQueryModel* TGridFindBar::Model() const { return qobject_cast<TQueryModel*>(grid_->model()); }

RowSearch TGridFindBar::Search() const
{
    RowSearch search;
    search.text = FindEdit->text().toStdString();
    search.matchCase = MatchCase->isChecked();
    // Without a current cell the column stays unset, as if the box were not ticked.
    if (CurrentColumn->isChecked() && grid_->currentIndex().isValid())
        search.column = std::size_t(grid_->currentIndex().column());
    return search;
}

void TGridFindBar::Forget()
{
    matches_.reset();
    Count->clear();
}

void TGridFindBar::RowsReset()
{
    Forget();
    const TQueryModel* model = Model();
    if (model && !model->Filter() && OnlyMatching->isChecked() && !FindEdit->text().isEmpty()) {
        // Blocked so that unticking the box does not run its toggled handler, which would call
        // ApplyFilter from here.
        const QSignalBlocker quiet(OnlyMatching);
        OnlyMatching->setChecked(false);
    }
}

void TGridFindBar::Place()
{
    const QRect area = grid_->viewport()->geometry();
    // Two thirds of the viewport or the size hint, whichever is larger, but never wider than the
    // viewport: with 900 and a hint of 500 it is 600.
    const int width = std::min(area.width(), std::max(sizeHint().width(), area.width() * 2 / 3));
    // QRect::right() is left plus width minus one, hence the 1 added to reach the true edge.
    setGeometry(area.right() + 1 - width, area.top(), width, sizeHint().height());
    raise();
}

void TGridFindBar::Open()
{
    Place();
    show();
    FindEdit->setFocus();
    FindEdit->selectAll();
}

void TGridFindBar::Close()
{
    hide();
    grid_->setFocus();
}

void TGridFindBar::ApplyFilter()
{
    TQueryModel* model = Model();
    if (!model)
        return;
    std::optional<RowSearch> filter;
    if (OnlyMatching->isChecked() && !FindEdit->text().isEmpty())
        filter = Search();
    const bool had = model->Filter().has_value();
    // No filter before and none wanted: the rows are left alone. Otherwise the current sorting is
    // passed on with the filter.
    if (!filter && !had)
        return;
    model->Arrange(model->SortColumn(), model->SortOrder(), filter);
}

bool TGridFindBar::Matches()
{
    if (matches_)
        return true;
    TQueryModel* model = Model();
    if (!model || FindEdit->text().isEmpty())
        return false;
    // The filter follows the field at each search: the rows shown are the ones found.
    if (OnlyMatching->isChecked()) {
        const std::optional<RowSearch> filter = model->Filter();
        const RowSearch wanted = Search();
        if (!filter || filter->text != wanted.text || filter->matchCase != wanted.matchCase ||
            filter->column != wanted.column)
            ApplyFilter();
    }
    // Searched only after the filter is in place, because the row numbers are those of the
    // filtered rows.
    matches_ = model->Find(Search());
    return matches_.has_value();
}

void TGridFindBar::ShowCount(std::optional<std::size_t> at)
{
    if (!matches_)
        Count->clear();
    else if (matches_->empty())
        Count->setText(QStringLiteral("Brak"));
    else
        Count->setText(
            QStringLiteral("%1 z %2").arg(at ? QString::number(*at + 1) : QStringLiteral("–")).arg(matches_->size()));
}

bool TGridFindBar::Find(bool forward)
{
    // The column is read before Matches, which may rearrange the model and so lose the current
    // cell; the row is read after it, to be in the same numbering as the matches.
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    if (!Matches() || matches_->empty()) {
        ShowCount(std::nullopt);
        return false;
    }
    const std::vector<std::uint32_t>& rows = *matches_;
    const int current = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    std::size_t at = 0;
    if (forward) {
        // Needs ascending rows. With rows 2, 5, 9 and current 5 this finds 9, at position 2; from
        // 9 it reaches the end and wraps to 0. Without a current row the first match is taken,
        // even row 0, which upper_bound would skip.
        const auto next = std::upper_bound(rows.begin(), rows.end(), std::uint32_t(std::max(current, 0)));
        at = current < 0 || next == rows.end() ? 0 : std::size_t(next - rows.begin());
    } else {
        // With rows 2, 5, 9 and current 5 the position is 1, less one gives row 2; from 2, or
        // without a current row, it wraps to 9.
        const auto before = std::lower_bound(rows.begin(), rows.end(), std::uint32_t(std::max(current, 0)));
        at = before == rows.begin() ? rows.size() - 1 : std::size_t(before - rows.begin()) - 1;
    }
    const QModelIndex index = grid_->model()->index(int(rows[at]), column);
    grid_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    grid_->scrollTo(index);
    ShowCount(at);
    return true;
}

void TGridFindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace vostrel
