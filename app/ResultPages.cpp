// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResultPages.h"

#include "app/PageControl.h"
#include "app/QueryGrid.h"
#include "app/ResultView.h"
#include "workbench/engine/Query.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace vostrel {

namespace {

// The close mark of a tab, drawn by the style as on a closable tab bar.
class CloseButton : public QAbstractButton {
public:
    // Sized here to the style's close mark, and without focus, so that a click on it leaves the
    // keyboard where it was.
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setToolTip(QStringLiteral("Zamknij stronę wyników"));
        setAccessibleName(toolTip());
        resize(sizeHint());
    }
    QSize sizeHint() const override
    {
        ensurePolished();
        return {style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this),
                style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this)};
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        // The raised look in paintEvent depends on underMouse(), so entering and leaving must each
        // ask for a repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        // Drawn as on a selected tab, since PlaceCloseButton puts the button on the current tab
        // alone.
        option.state |= QStyle::State_AutoRaise | QStyle::State_Selected;
        if (isEnabled() && underMouse() && !isChecked() && !isDown())
            option.state |= QStyle::State_Raised;
        if (isDown())
            option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, this);
    }
};

} // namespace

// What a further page's grid showed, for when the page is shown again.
struct ResultPages::ViewState {
    // false until KeepView has run for the page, and again after its model is reset; FollowShown
    // then fits the columns instead of restoring widths.
    bool kept = false;
    std::vector<int> widths;
    // Persistent, as rows may be fetched or reordered while another page is in the grid; it turns
    // invalid when the model is reset.
    QPersistentModelIndex current;
    QItemSelection selection;
    int vertical = 0;
    int horizontal = 0;
};

// Held through unique_ptr, so its address stays the same while further_ grows or shrinks: shown_,
// attached_ and the handlers made in Add keep pointers to it. The query is owned here, the model
// is deleted by hand, and the grid is shared by all further pages.
struct ResultPages::Further {
    std::unique_ptr<TQuery> query;
    Page page;
    ViewState view;
};

ResultPages::ResultPages(TPageControl* tabs, TDatabase& db, QWidget* firstSheet, Page first, QList<QAction*> gridMenu)
    : QObject(tabs), tabs_(tabs), db_(db), firstSheet_(firstSheet), first_(first), gridMenu_(std::move(gridMenu)),
      shown_(&first_)
{
    // The grid takes the new page before the views hear of it through ShowAs. A tab that belongs
    // to no result page leaves shown_ as it was, so the last result page still counts as shown.
    connect(tabs_, &TPageControl::currentChanged, this, [this](int index) {
        PlaceCloseButton();
        FollowShown();
        const Page* page = PageAt(index);
        if (page && page != shown_)
            ShowAs(page);
    });
    WatchRows(first_);
}

ResultPages::~ResultPages()
{
    // The window is going: pages shown in turn as their neighbours go are nobody's news.
    disconnect(tabs_, nullptr, this, nullptr);
    // The grid lets go of its model, the models of the queries, before these go.
    if (grid_)
        grid_->setModel(nullptr);
    delete sheet_;
    // The models are also children of this object, but ~QObject would delete them only after
    // further_ and its queries are gone, and each model holds a reference to its query.
    for (auto it = further_.rbegin(); it != further_.rend(); ++it)
        delete (*it)->page.model;
}

int ResultPages::FirstTab() const { return tabs_->indexOf(firstSheet_); }

ResultPages::Further* ResultPages::FurtherAt(int index) const
{
    // With "Dane" at tab 1, tab 3 gives position 1, the second further page; "Dane" itself gives
    // -1 and so null.
    const int position = index - FirstTab() - 1;
    return position >= 0 && position < int(further_.size()) ? further_[std::size_t(position)].get() : nullptr;
}

const ResultPages::Page* ResultPages::PageAt(int index) const
{
    // Both numbers are -1 when there is no current tab and the first sheet is not among the tabs;
    // that must not pass for a match.
    if (index >= 0 && index == FirstTab())
        return &first_;
    const Further* f = FurtherAt(index);
    return f ? &f->page : nullptr;
}

// Pages are handed around as copies, so they are matched by their query, not by address; -1 for
// the first page or one already closed.
int ResultPages::PositionOf(const Page& page) const
{
    // From the end: the pages closed most often are the last ones.
    for (std::size_t i = further_.size(); i-- > 0;)
        if (further_[i]->page.query == page.query)
            return int(i);
    return -1;
}

int ResultPages::TabOf(const Page& page) const
{
    if (page.query == first_.query)
        return FirstTab();
    const int position = PositionOf(page);
    return position < 0 ? -1 : FirstTab() + 1 + position;
}

void ResultPages::Show(const Page& page)
{
    if (const int tab = TabOf(page); tab >= 0)
        tabs_->setCurrentIndex(tab);
}

// Must run before the grid gets another model, as widths, selection and scroll positions are read
// from the grid itself.
void ResultPages::KeepView()
{
    if (!attached_)
        return;
    ViewState& view = attached_->view;
    view.kept = true;
    view.widths.clear();
    for (int column = 0; column < attached_->page.model->columnCount(); ++column)
        view.widths.push_back(grid_->columnWidth(column));
    view.current = grid_->currentIndex();
    view.selection = grid_->selectionModel() ? grid_->selectionModel()->selection() : QItemSelection();
    view.vertical = grid_->verticalScrollBar()->value();
    view.horizontal = grid_->horizontalScrollBar()->value();
}

void ResultPages::FollowShown()
{
    Further* f = FurtherAt(tabs_->currentIndex());
    // On other tabs the grid keeps its last further page, so coming back to that page needs no
    // restoring.
    if (!f || f == attached_)
        return;
    KeepView();
    grid_->setAccessibleName(tabs_->tabText(tabs_->currentIndex()));
    grid_->setModel(f->page.model);
    attached_ = f;
    // A page shown the first time starts at its top, with its columns fitted to its rows.
    const ViewState& view = f->view;
    if (view.kept) {
        for (int column = 0; column < int(view.widths.size()); ++column)
            grid_->setColumnWidth(column, view.widths[std::size_t(column)]);
    } else {
        grid_->FitColumns();
    }
    // The scroll bars' ranges follow the rows and widths now, not at the next paint.
    grid_->doItemsLayout();
    // NoUpdate leaves the selection alone, which the next line sets whole. The scroll bars come
    // last, because making a cell current can scroll the view, and after the layout, because a
    // value beyond the range would be cut to it.
    if (view.current.isValid())
        grid_->selectionModel()->setCurrentIndex(view.current, QItemSelectionModel::NoUpdate);
    grid_->selectionModel()->select(view.selection, QItemSelectionModel::ClearAndSelect);
    grid_->verticalScrollBar()->setValue(view.vertical);
    grid_->horizontalScrollBar()->setValue(view.horizontal);
}

void ResultPages::PlaceCloseButton()
{
    TPageTabs* bar = tabs_->tabBar();
    const auto side =
        QTabBar::ButtonPosition(bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
    const int current = tabs_->currentIndex();
    const Further* further = FurtherAt(current);
    if (closeButton_) {
        // The button already sits on the current tab, so it was made for this page and can stay.
        if (further && bar->tabButton(current, side) == closeButton_)
            return;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabButton(i, side) == closeButton_)
                bar->setTabButton(i, side, nullptr);
        // Not deleted at once: a click on the button reaches here through Close and the change of
        // tab, while the button is still sending its signal.
        closeButton_->deleteLater();
        closeButton_ = nullptr;
    }
    if (!further)
        return;
    closeButton_ = new CloseButton(bar);
    // The page is captured by value, since the entry it was copied from is destroyed during Close.
    connect(closeButton_, &QAbstractButton::clicked, this, [this, page = further->page] { Close(page); });
    bar->setTabButton(current, side, closeButton_);
}

ResultPages::Page ResultPages::Add()
{
    // "Dane" counts as the first, so with no further page yet the new one is number 2.
    const int number = int(further_.size()) + 2;
    // One sheet and one grid serve all the further pages, made when the first is added;
    // FollowShown swaps the model in the grid.
    if (!sheet_) {
        sheet_ = new QWidget;
        sheet_->setObjectName(QStringLiteral("FurtherResults"));
        auto* layout = new QVBoxLayout(sheet_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        grid_ = new TDBGrid(sheet_);
        layout->addWidget(grid_);
        grid_->setObjectName(QStringLiteral("DBGrid2"));
        grid_->SetMenuActions(gridMenu_);
    }
    auto f = std::make_unique<Further>();
    f->query = std::make_unique<TQuery>(db_);
    Page& p = f->page;
    p.query = f->query.get();
    p.grid = grid_;
    p.model = new TQueryModel(*p.query, this);
    p.model->setObjectName(QStringLiteral("DataSource%1").arg(number));
    // A new result: the view kept of the old one is no more; the page shown fits its columns to it.
    connect(p.model, &QAbstractItemModel::modelReset, this, [this, further = f.get()] {
        further->view = ViewState();
        if (attached_ == further)
            grid_->FitColumns();
    });
    connect(p.model, &TQueryModel::FetchFailed, this, &ResultPages::FetchFailed);
    WatchRows(p);

    // The further pages follow "Dane" in order.
    const int index = FirstTab() + 1 + int(further_.size());
    const Page added = p;
    // Entered in the list before the tab is inserted, so that a lookup by tab made meanwhile finds
    // the page.
    further_.push_back(std::move(f));
    tabs_->insertTab(index, sheet_, QStringLiteral("Dane %1").arg(number));
    return added;
}

void ResultPages::Close(const Page& page)
{
    const int position = PositionOf(page);
    if (position < 0)
        return;
    const int tab = FirstTab() + 1 + position;
    Further* const closing = further_[std::size_t(position)].get();
    // The page before it is shown in its place, never "Struktura" or "Historia".
    const Page* before = position == 0 ? &first_ : &further_[std::size_t(position) - 1]->page;
    // Done while the closing page is still in the list, so the handler of currentChanged finds
    // tabs and positions in step. When the tab before is "Dane", the grid stays attached to the
    // closing page and is let go below.
    if (tabs_->currentIndex() == tab)
        tabs_->setCurrentIndex(tab - 1);
    // Still so when a tab without a result is current: the handler did not run, or found no page
    // to show.
    if (shown_ == &closing->page)
        ShowAs(before);
    // The grid outlives the page it shows.
    if (attached_ == closing) {
        attached_ = nullptr;
        grid_->setModel(nullptr);
    }
    // Keeps the query alive to the end of the function, past the deletion of the model that refers
    // to it. The list is shortened before removeTab, so a change of tab signalled from there sees
    // both without the page.
    const std::unique_ptr<Further> f = std::move(further_[std::size_t(position)]);
    further_.erase(further_.begin() + position);
    tabs_->removeTab(tab);
    delete f->page.model;
}

void ResultPages::CloseFurther()
{
    // "Dane" first: the grid does not go from page to page as they close.
    if (FurtherAt(tabs_->currentIndex()))
        tabs_->setCurrentIndex(FirstTab());
    // If the second of two further pages is shown_ while another kind of tab is current, closing
    // it makes the first one shown, and closing that one makes "Dane" shown.
    while (!further_.empty())
        Close(further_.back()->page);
}

// A copy, whose pointers hold only until the page is closed; shown_ itself starts at first_ and is
// not null.
ResultPages::Page ResultPages::Shown() const { return *shown_; }

std::vector<ResultPages::Page> ResultPages::All() const
{
    std::vector<Page> pages{first_};
    for (const auto& f : further_)
        pages.push_back(f->page);
    return pages;
}

void ResultPages::ShowAs(const Page* page)
{
    // Set before the views are told, so that a view asking Shown() from PageShown gets the new
    // page.
    shown_ = page;
    for (ResultView* view : views_)
        view->PageShown(*page);
}

void ResultPages::WatchRows(const Page& page)
{
    // Told for each page, shown or not, so a view must look at the page it is given.
    const auto changed = [this, page] {
        for (ResultView* view : views_)
            view->RowsChanged(page);
    };
    connect(page.model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(page.model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(page.model, &QAbstractItemModel::modelReset, this, changed);
}

void ResultPages::AddView(ResultView* view) { views_.push_back(view); }

void ResultPages::RemoveView(ResultView* view)
{
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void ResultPages::TellResultRan(const Page& page)
{
    for (ResultView* view : views_)
        view->ResultRan(page);
}

void ResultPages::CloseShown()
{
    // Does nothing while a tab other than the shown page's is current; for "Dane", Close finds no
    // position and returns.
    if (PageAt(tabs_->currentIndex()) == shown_)
        Close(*shown_);
}

} // namespace vostrel
