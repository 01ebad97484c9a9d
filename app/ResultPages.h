#pragma once
// The result pages beside "Dane": a script's further results, each with its
// own query (on the one connection), model and grid. The page shown is the
// one whose fields "Struktura" lists and whose rows the CSV export writes.
#include <QAction>
#include <QList>
#include <QObject>
#include <QString>
#include <QTabWidget>

#include <memory>
#include <vector>

namespace vostrel {

class TDatabase;
class TDBGrid;
class TQuery;
class TQueryModel;

class ResultPages : public QObject {
    Q_OBJECT
public:
    struct Page {
        QWidget* sheet = nullptr;
        TQuery* query = nullptr;
        TQueryModel* model = nullptr;
        TDBGrid* grid = nullptr;
    };

    // first is "Dane" with the window's own query; gridMenu is what every
    // grid's context menu offers after the copy. The close buttons close
    // the further pages only.
    ResultPages(QTabWidget* tabs, TDatabase& db, Page first, QList<QAction*> gridMenu);
    ~ResultPages() override;

    // A new page after the last result page ("Dane 2", "Dane 3", …) with a
    // query of its own, closed; the page shown stays shown.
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
    const Page* Find(QWidget* sheet) const;

    QTabWidget* tabs_;
    TDatabase& db_;
    Page first_;
    QList<QAction*> gridMenu_;
    std::vector<std::unique_ptr<Further>> further_;
    QWidget* shown_;
};

} // namespace vostrel
