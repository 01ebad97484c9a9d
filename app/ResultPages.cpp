#include "app/ResultPages.h"

#include "app/QueryGrid.h"
#include "workbench/engine/Query.h"

#include <QTabBar>
#include <QVBoxLayout>

namespace vostrel {

struct ResultPages::Further {
    std::unique_ptr<TQuery> query;
    Page page;
};

ResultPages::ResultPages(QTabWidget* tabs, TDatabase& db, Page first, QList<QAction*> gridMenu)
    : QObject(tabs), tabs_(tabs), db_(db), first_(first), gridMenu_(std::move(gridMenu)), shown_(first.sheet)
{
    // Close buttons on the further pages only: the fixed pages lose theirs.
    tabs_->setTabsClosable(true);
    // The bar scrolls when its tabs do not fit; a tab's caption is never
    // shortened, which would measure every caption at every new page.
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setUsesScrollButtons(true);
    for (int i = 0; i < tabs_->count(); ++i) {
        tabs_->tabBar()->setTabButton(i, QTabBar::LeftSide, nullptr);
        tabs_->tabBar()->setTabButton(i, QTabBar::RightSide, nullptr);
    }
    connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) { Close(tabs_->widget(index)); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* sheet = tabs_->widget(index);
        if (sheet != shown_ && Find(sheet)) {
            shown_ = sheet;
            Q_EMIT ShownChanged();
        }
    });
}

ResultPages::~ResultPages()
{
    // The grids let go of the models, the models of the queries, before these go.
    for (auto& f : further_) {
        f->page.grid->setModel(nullptr);
        delete f->page.model;
        delete f->page.sheet;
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
