// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result pages beside "Dane": a script's further results, each with its
// own query (on the one connection), model and tab. The further pages' tabs
// share one page widget and its grid, which follows the tab shown and keeps
// each page's view (scroll position, current cell, selection, column
// widths): a grid, and then a widget, of its own for each of a thousand
// pages was most of a script's time. The page shown is the one whose fields
// "Struktura" lists and whose rows the CSV export writes. A page is known by
// its query. The views registered (ResultView) hear when the page shown
// changes, when a statement has run into a page and when a page's rows
// change.
#include <QAbstractButton>
#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace vostrel {

class TDatabase;
class TDBGrid;
class TPageControl;
class TQuery;
class TQueryModel;
class ResultView;

class ResultPages : public QObject {
    Q_OBJECT
public:
    struct Page {
        TQuery* query = nullptr;
        TQueryModel* model = nullptr;
        TDBGrid* grid = nullptr;
    };

    // first is "Dane" (the page widget firstSheet) with the window's own
    // query and grid; gridMenu is what every grid's context menu offers after
    // the copy. A further page has its close button while it is shown;
    // "Dane" has none.
    ResultPages(TPageControl* tabs, TDatabase& db, QWidget* firstSheet, Page first, QList<QAction*> gridMenu);
    ~ResultPages() override;

    // A new page after the last result page ("Dane 2", "Dane 3", …) with a
    // query of its own, closed; the page shown stays shown. Its grid is the
    // further pages' one, which shows its rows while it is shown.
    Page Add();
    // Closes a further page, its query and its rows; "Dane" stays.
    void Close(const Page& page);
    void CloseFurther();
    // The page's tab, or -1.
    int TabOf(const Page& page) const;
    void Show(const Page& page);
    // The result page shown, or the one shown last while another page is.
    Page Shown() const;
    // "Dane" first, then the further pages in order.
    std::vector<Page> All() const;

    // The command of Ctrl+W: the page shown, when it is a further one.
    void CloseShown();

    // A view follows the pages from now on, in the order registered (ResultView does it).
    void AddView(ResultView* view);
    void RemoveView(ResultView* view);
    // A statement has run into page: the views hear of it.
    void TellResultRan(const Page& page);

Q_SIGNALS:
    // A grid's fetch failed after a good open (as TQueryModel::FetchFailed).
    void FetchFailed(const QString& message);

private:
    struct Further;
    struct ViewState;
    int FirstTab() const;
    // The result page of the tab at index, or null ("Struktura", "Historia").
    const Page* PageAt(int index) const;
    Further* FurtherAt(int index) const;
    // Where the further page is in further_, or -1.
    int PositionOf(const Page& page) const;
    // The further pages' grid goes to the page shown, when that is a further one.
    void FollowShown();
    // What the grid shows of the page it is on, kept for when it comes back.
    void KeepView();
    // Puts the close button on the tab shown, when that is a further page.
    void PlaceCloseButton();
    // The page shown is page now; the views hear of it.
    void ShowAs(const Page* page);
    // The views hear of the changes to model's rows.
    void WatchRows(const Page& page);

    TPageControl* tabs_;
    TDatabase& db_;
    QWidget* firstSheet_;
    Page first_;
    QList<QAction*> gridMenu_;
    // In the order of their tabs, which follow "Dane".
    std::vector<std::unique_ptr<Further>> further_;
    // The further pages' one page widget and grid, made with the first of
    // them, and the page the grid shows.
    QWidget* sheet_ = nullptr;
    TDBGrid* grid_ = nullptr;
    Further* attached_ = nullptr;
    const Page* shown_;
    QPointer<QAbstractButton> closeButton_;
    std::vector<ResultView*> views_;
};

} // namespace vostrel
