#include "app/ResultPages.h"

#include "app/QueryGrid.h"
#include "workbench/engine/Query.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTabBar>
#include <QVBoxLayout>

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

} // namespace

QSize TResultTabBar::tabSizeHint(int index) const
{
    // The one tab with a close button is measured as usual.
    if (tabButton(index, LeftSide) || tabButton(index, RightSide))
        return QTabBar::tabSizeHint(index);
    const QString caption = tabText(index);
    auto it = sizes_.constFind(caption);
    if (it == sizes_.constEnd())
        it = sizes_.insert(caption, QTabBar::tabSizeHint(index));
    return *it;
}

QSize TResultTabBar::minimumTabSizeHint(int index) const
{
    return elideMode() == Qt::ElideNone ? tabSizeHint(index) : QTabBar::minimumTabSizeHint(index);
}

void TResultTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        sizes_.clear();
    QTabBar::changeEvent(event);
}

TabBarHold::TabBarHold(QTabWidget* tabs, std::size_t pages)
{
    if (pages > kFew && tabs->tabBar()->isVisible()) {
        bar_ = tabs->tabBar();
        bar_->hide();
    }
}

TabBarHold::~TabBarHold()
{
    if (bar_)
        bar_->show();
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) { setTabBar(new TResultTabBar(this)); }

struct ResultPages::Further {
    std::unique_ptr<TQuery> query;
    Page page;
};

ResultPages::ResultPages(QTabWidget* tabs, TDatabase& db, Page first, QList<QAction*> gridMenu)
    : QObject(tabs), tabs_(tabs), db_(db), first_(first), gridMenu_(std::move(gridMenu)), shown_(first.sheet)
{
    // The bar scrolls when its tabs do not fit; a tab's caption is never
    // shortened, which would measure every caption at every new page.
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setUsesScrollButtons(true);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        PlaceCloseButton();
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
    // The grids let go of the models, the models of the queries, before
    // these go; the last page first, so that no tab moves.
    TabBarHold hold(tabs_, further_.size());
    for (auto it = further_.rbegin(); it != further_.rend(); ++it) {
        (*it)->page.grid->setModel(nullptr);
        delete (*it)->page.model;
        delete (*it)->page.sheet;
    }
}

const ResultPages::Page* ResultPages::Find(QWidget* sheet) const
{
    if (sheet == first_.sheet)
        return &first_;
    for (const auto& f : further_)
        if (f->page.sheet == sheet)
            return &f->page;
    return nullptr;
}

void ResultPages::PlaceCloseButton()
{
    QTabBar* bar = tabs_->tabBar();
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
    auto f = std::make_unique<Further>();
    f->query = std::make_unique<TQuery>(db_);
    Page& p = f->page;
    p.query = f->query.get();
    p.grid = new TDBGrid(nullptr);
    p.grid->setObjectName(QStringLiteral("DBGrid%1").arg(number));
    p.model = new TQueryModel(*p.query, this);
    p.model->setObjectName(QStringLiteral("DataSource%1").arg(number));
    p.grid->setModel(p.model);
    p.grid->SetMenuActions(gridMenu_);
    connect(p.model, &QAbstractItemModel::modelReset, p.grid, &TDBGrid::FitColumns);
    connect(p.model, &TQueryModel::FetchFailed, this, &ResultPages::FetchFailed);

    const QString caption = QStringLiteral("Dane %1").arg(number);
    p.sheet = new QWidget;
    p.sheet->setObjectName(QStringLiteral("TabSheet%1").arg(number));
    auto* layout = new QVBoxLayout(p.sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p.grid);
    p.grid->setAccessibleName(caption);
    const QWidget* last = further_.empty() ? first_.sheet : further_.back()->page.sheet;
    tabs_->insertTab(tabs_->indexOf(last) + 1, p.sheet, caption);
    p.grid->FitColumns();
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
    f->page.grid->setModel(nullptr);
    delete f->page.model;
    delete f->page.sheet;
}

void ResultPages::CloseFurther()
{
    TabBarHold hold(tabs_, further_.size());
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
