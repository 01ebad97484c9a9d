#include "app/ResultPages.h"

#include "app/PageControl.h"
#include "app/QueryGrid.h"
#include "workbench/engine/Query.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>

namespace vostrel {

namespace {

// The close mark of a tab, drawn by the style as on a closable tab bar.
class CloseButton : public QAbstractButton {
public:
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
        option.state |= QStyle::State_AutoRaise | QStyle::State_Selected;
        if (isEnabled() && underMouse() && !isChecked() && !isDown())
            option.state |= QStyle::State_Raised;
        if (isDown())
            option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, this);
    }
};

// A further page: the grid fills it while the page is shown.
class FillSheet : public QWidget {
protected:
    void resizeEvent(QResizeEvent* event) override
    {
        for (QObject* child : children())
            if (child->isWidgetType())
                static_cast<QWidget*>(child)->setGeometry(rect());
        QWidget::resizeEvent(event);
    }
};

} // namespace

// What a further page's grid showed, for when the page is shown again.
struct ResultPages::ViewState {
    bool kept = false;
    std::vector<int> widths;
    QPersistentModelIndex current;
    QItemSelection selection;
    int vertical = 0;
    int horizontal = 0;
};

struct ResultPages::Further {
    std::unique_ptr<TQuery> query;
    Page page;
    ViewState view;
};

ResultPages::ResultPages(TPageControl* tabs, TDatabase& db, Page first, QList<QAction*> gridMenu)
    : QObject(tabs), tabs_(tabs), db_(db), first_(first), gridMenu_(std::move(gridMenu)), shown_(first.sheet)
{
    connect(tabs_, &TPageControl::currentChanged, this, [this](int index) {
        PlaceCloseButton();
        FollowShown();
        QWidget* sheet = tabs_->widget(index);
        if (sheet != shown_ && Find(sheet)) {
            shown_ = sheet;
            Q_EMIT ShownChanged();
        }
    });
}

ResultPages::~ResultPages()
{
    // The window is going: pages shown in turn as their neighbours go are nobody's news.
    disconnect(tabs_, nullptr, this, nullptr);
    // The grid lets go of its model, the models of the queries, before
    // these go; the last page first, so that no tab moves.
    if (grid_) {
        grid_->setModel(nullptr);
        delete grid_;
    }
    for (auto it = further_.rbegin(); it != further_.rend(); ++it) {
        delete (*it)->page.model;
        delete (*it)->page.sheet;
    }
}

const ResultPages::Page* ResultPages::Find(QWidget* sheet) const
{
    if (sheet == first_.sheet)
        return &first_;
    Further* f = FindFurther(sheet);
    return f ? &f->page : nullptr;
}

ResultPages::Further* ResultPages::FindFurther(QWidget* sheet) const
{
    for (const auto& f : further_)
        if (f->page.sheet == sheet)
            return f.get();
    return nullptr;
}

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
    Further* f = FindFurther(tabs_->currentWidget());
    if (!f || f == attached_)
        return;
    KeepView();
    QWidget* sheet = f->page.sheet;
    grid_->setParent(sheet);
    grid_->setGeometry(sheet->rect());
    grid_->setAccessibleName(tabs_->tabText(tabs_->indexOf(sheet)));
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
    if (view.current.isValid())
        grid_->selectionModel()->setCurrentIndex(view.current, QItemSelectionModel::NoUpdate);
    grid_->selectionModel()->select(view.selection, QItemSelectionModel::ClearAndSelect);
    grid_->verticalScrollBar()->setValue(view.vertical);
    grid_->horizontalScrollBar()->setValue(view.horizontal);
    grid_->show();
}

void ResultPages::PlaceCloseButton()
{
    TPageTabs* bar = tabs_->tabBar();
    const auto side =
        QTabBar::ButtonPosition(bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
    QWidget* sheet = tabs_->currentWidget();
    const bool further = sheet && sheet != first_.sheet && Find(sheet);
    if (closeButton_) {
        if (further && bar->tabButton(tabs_->currentIndex(), side) == closeButton_)
            return;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabButton(i, side) == closeButton_)
                bar->setTabButton(i, side, nullptr);
        closeButton_->deleteLater();
        closeButton_ = nullptr;
    }
    if (!further)
        return;
    closeButton_ = new CloseButton(bar);
    connect(closeButton_, &QAbstractButton::clicked, this, [this, sheet] { Close(sheet); });
    bar->setTabButton(tabs_->currentIndex(), side, closeButton_);
}

ResultPages::Page ResultPages::Add()
{
    const int number = int(further_.size()) + 2;
    if (!grid_) {
        grid_ = new TDBGrid(nullptr);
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

    p.sheet = new FillSheet;
    p.sheet->setObjectName(QStringLiteral("TabSheet%1").arg(number));
    // The further pages follow "Dane" in order.
    const int index = tabs_->indexOf(first_.sheet) + 1 + int(further_.size());
    tabs_->insertTab(index, p.sheet, QStringLiteral("Dane %1").arg(number));
    const Page added = p;
    further_.push_back(std::move(f));
    return added;
}

void ResultPages::Close(QWidget* sheet)
{
    const auto it =
        std::find_if(further_.begin(), further_.end(), [sheet](const auto& f) { return f->page.sheet == sheet; });
    if (it == further_.end())
        return;
    // The page before it is shown in its place, never "Struktura" or "Historia".
    if (sheet == shown_ || tabs_->currentWidget() == sheet) {
        QWidget* before = it == further_.begin() ? first_.sheet : (*std::prev(it))->page.sheet;
        if (tabs_->currentWidget() == sheet)
            tabs_->setCurrentWidget(before);
        if (shown_ != before) {
            shown_ = before;
            Q_EMIT ShownChanged();
        }
    }
    const std::unique_ptr<Further> f = std::move(*it);
    further_.erase(it);
    // The grid outlives the page it shows.
    if (attached_ == f.get()) {
        attached_ = nullptr;
        grid_->setModel(nullptr);
        grid_->hide();
        grid_->setParent(nullptr);
    }
    delete f->page.model;
    delete f->page.sheet;
}

void ResultPages::CloseFurther()
{
    // "Dane" first: the grid does not go from page to page as they close.
    if (FindFurther(tabs_->currentWidget()))
        tabs_->setCurrentWidget(first_.sheet);
    while (!further_.empty())
        Close(further_.back()->page.sheet);
}

ResultPages::Page ResultPages::Shown() const
{
    const Page* page = Find(shown_);
    return page ? *page : first_;
}

std::vector<ResultPages::Page> ResultPages::All() const
{
    std::vector<Page> pages{first_};
    for (const auto& f : further_)
        pages.push_back(f->page);
    return pages;
}

void ResultPages::CloseShown()
{
    if (tabs_->currentWidget() == shown_)
        Close(shown_);
}

} // namespace vostrel
