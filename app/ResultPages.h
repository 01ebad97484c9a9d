#pragma once
// The result pages beside "Dane": a script's further results, each with its
// own query (on the one connection) and model. The further pages share one
// grid, which follows the page shown and keeps each page's view (scroll
// position, current cell, selection, column widths): a grid of its own for
// each of a thousand pages was most of a script's time. The page shown is
// the one whose fields "Struktura" lists and whose rows the CSV export writes.
#include <QAbstractButton>
#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <vector>

namespace vostrel {

class TDatabase;
class TDBGrid;
class TQuery;
class TQueryModel;

// A tab bar that measures a tab once. A tab bar lays out every tab at every
// insertion and removal, and measuring a caption shapes its text: with a
// script's thousand pages that was most of the script's time. The sizes are
// kept by position, so that a layout reads them without touching captions.
class TResultTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;

    // The next tab inserted goes at index: the layout the insertion makes
    // before it tells the bar (tabInserted) reads the others' sizes still.
    void ExpectInsert(int index)
    {
        expected_ = index;
        expectedSize_ = QSize();
    }

    // Held, the tabs held back stay hidden until the hold ends: a layout
    // (and every insertion makes one) passes over a hidden tab without
    // measuring or placing it.
    void Hold(bool held);
    // Hides the tab at index while the bar is held. Called once its
    // insertion is over: hidden from within it, the tab would have the bar
    // laid out a second time.
    void HoldBack(int index);

protected:
    QSize tabSizeHint(int index) const override;
    // Captions are never shortened: the least size is the size.
    QSize minimumTabSizeHint(int index) const override;
    void changeEvent(QEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    // One a tab, invalid until measured; for tabs without buttons; measured
    // again after a change of font or style.
    mutable std::vector<QSize> sizes_;
    int expected_ = -1;
    mutable QSize expectedSize_;
    bool held_ = false;
};

// Hides a tab bar while many pages come or go: hidden, it lays its tabs out
// when asked where one is, not at every change; shown again, once.
class TabBarHold {
public:
    // Few pages (at most kFew) leave the bar as it is.
    TabBarHold(QTabWidget* tabs, std::size_t pages);
    ~TabBarHold();
    TabBarHold(const TabBarHold&) = delete;
    TabBarHold& operator=(const TabBarHold&) = delete;
    static constexpr std::size_t kFew = 20;

private:
    QTabBar* bar_ = nullptr;
};

// The window's pages ("Dane", "Struktura", "Historia" and the result pages) on a TResultTabBar.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);
};

class ResultPages : public QObject {
    Q_OBJECT
public:
    struct Page {
        QWidget* sheet = nullptr;
        TQuery* query = nullptr;
        TQueryModel* model = nullptr;
        TDBGrid* grid = nullptr;
    };

    // first is "Dane" with the window's own query and grid; gridMenu is what
    // every grid's context menu offers after the copy. A further page has its
    // close button while it is shown (a button on each of a thousand tabs
    // would be laid out again at every change of the bar); "Dane" has none.
    ResultPages(QTabWidget* tabs, TDatabase& db, Page first, QList<QAction*> gridMenu);
    ~ResultPages() override;

    // A new page after the last result page ("Dane 2", "Dane 3", …) with a
    // query of its own, closed; the page shown stays shown. Its grid is the
    // further pages' one, which shows its rows while it is shown.
    Page Add();
    // Closes a further page, its query and its rows; "Dane" stays.
    void Close(QWidget* sheet);
    void CloseFurther();
    // The result page shown, or the one shown last while another page is.
    Page Shown() const;
    // "Dane" first, then the further pages in order.
    std::vector<Page> All() const;

    // The command of Ctrl+W: the page shown, when it is a further one.
    void CloseShown();

Q_SIGNALS:
    // Another result page is shown now.
    void ShownChanged();
    // A grid's fetch failed after a good open (as TQueryModel::FetchFailed).
    void FetchFailed(const QString& message);

private:
    struct Further;
    struct ViewState;
    const Page* Find(QWidget* sheet) const;
    Further* FindFurther(QWidget* sheet) const;
    // The further pages' grid goes to the page shown, when that is a further one.
    void FollowShown();
    // What the grid shows of the page it is on, kept for when it comes back.
    void KeepView();
    // Puts the close button on the tab shown, when that is a further page.
    void PlaceCloseButton();

    QTabWidget* tabs_;
    TDatabase& db_;
    Page first_;
    QList<QAction*> gridMenu_;
    std::vector<std::unique_ptr<Further>> further_;
    // The further pages' one grid, made with the first of them, and the page it shows.
    TDBGrid* grid_ = nullptr;
    Further* attached_ = nullptr;
    QWidget* shown_;
    QPointer<QAbstractButton> closeButton_;
};

} // namespace vostrel
