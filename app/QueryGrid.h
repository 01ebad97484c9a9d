#pragma once
// The result grid: one table model over the query, reset whenever the query
// opens or closes, fetching further rows in blocks as the view asks for them.
#include <QAbstractTableModel>
#include <QAction>
#include <QList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <string>
#include <vector>

namespace vostrel {

class TQuery;

class TQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // true for a NULL cell, whose display text is empty.
    static constexpr int IsNullRole = Qt::UserRole + 1;
    // Rows asked of the query each time the view scrolls past the last fetched row.
    static constexpr std::size_t kFetchBlockRows = 1000;

    TQueryModel(TQuery& query, QObject* parent);
    ~TQueryModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Takes the result to its end (Ctrl+End).
    void FetchAll();
    // The view has been told of every row the query holds.
    bool Settled() const;
    // Tells the view of rows the query took in without the model (an export).
    void TakeNewRows();
    TQuery& Query() const { return query_; }
    // Rows the view is told of in one pass of the event loop.
    static constexpr int kInsertBatchRows = 50000;
    // What the view keeps for each row it is told of.
    static constexpr std::size_t kViewBytesPerRow = 8;

Q_SIGNALS:
    // The engine failed while more rows were fetched; delivered once control
    // is back in the event loop. The rows fetched before stay.
    void FetchFailed(const QString& message);
    // The view has been told of every row the query holds (after a take in batches).
    void RowsSettled();

private:
    void Reset();
    void Fetch(std::size_t maxRows);

    TQuery& query_;
    int rows_ = 0;
    int columns_ = 0;
    bool fetchFailed_ = false;
    // A fetch waits for the engine with the event loop turning: the view
    // must not start a second one meanwhile.
    bool fetching_ = false;
    bool insertPending_ = false;
};

// Draws NULL cells as a dimmed mark that is not part of the value. A cell
// whose text is one line is drawn from a single text layout, cut with an
// ellipsis from it when too wide: the style's own drawing lays each cell's
// text out four to six times over (measuring, placing, eliding, drawing),
// which made a screenful of cells hold the window's thread for several
// milliseconds at every scroll. It looks the same: the style still draws
// the background, and the current cell and every other kind of cell whole.
class TNullMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static const QString kMark;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent);

    // Puts the selected cells on the clipboard as tab-separated text with a
    // header line of the columns' names, the form spreadsheets take, and as
    // an HTML table (CopySelection). The text is made on the engine thread
    // with the progress window, so that a copy of a million rows can be
    // watched and stopped; values cut at BLOB SIZE are said, as after an
    // export.
    void CopySelection();

    // The copy of Ctrl+C, as the context menu offers it.
    QAction* CopyAction() const { return copyAction_; }
    // Commands the context menu offers after the copy.
    void SetMenuActions(QList<QAction*> actions) { menuActions_ = std::move(actions); }

    // Column widths from the titles and the rows in view, within bounds.
    void FitColumns();
    void setModel(QAbstractItemModel* model) override;
    // The new rows are painted in a pass of the event loop of their own,
    // after the one that reset the model and fitted the columns: each takes
    // several milliseconds, and together they kept the window from its input
    // for most of a frame at every open.
    void reset() override;
    // Rows told of below the last row in view change nothing in it: the
    // view's layout after them leaves the viewport as painted (a take in
    // batches repainted it whole after every batch).
    void doItemsLayout() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+Home and Ctrl+End select the cell they go to, and with Shift
    // reach the selection to it, as in a spreadsheet (Qt's item views only
    // move the current cell, for Ctrl+Space to pick).
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // The right mouse button and the keyboard's menu key.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* copyAction_;
    QList<QAction*> menuActions_;
    // Ctrl+End waits for the view to be told of the last rows.
    bool endPending_ = false;
    // The only change since the last layout is rows below the view.
    bool rowsBelowOnly_ = false;
    // The view has been laid out since the model's last reset.
    bool resetLaidOut_ = true;
    // Lets the viewport paint again at the next pass of the event loop.
    QTimer paintHold_;
};

} // namespace vostrel
