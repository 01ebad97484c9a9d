// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result grid: one table model over the query, reset whenever the query
// opens or closes, fetching further rows in blocks as the view asks for them.
#include "workbench/export/ExportFormats.h"
#include "workbench/rows/RowOrder.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QHeaderView>
#include <QList>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vostrel {

class TQuery;
class TGridFindBar;
enum class EngineWork;
struct CellRange;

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

    // The rows in a sorted or filtered order: the whole result, read to its
    // end first as Ctrl+End reads it, then sorted by column (-1: in the
    // engine's order) and, with filter, only the rows that match it; both
    // off the window's thread, with the progress window after a while.
    // false when stopped or failed (the failure said by FetchFailed): the
    // rows are shown as they were. A new result comes in the engine's order.
    bool Arrange(int column, Qt::SortOrder order, std::optional<RowSearch> filter);
    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }
    const std::optional<RowSearch>& Filter() const { return filter_; }
    // The order the rows are shown in; null for the engine's.
    const RowOrder* Order() const { return order_.get(); }
    // The row of the query shown at row.
    std::size_t SourceRow(int row) const { return order_ ? (*order_)[std::size_t(row)] : std::size_t(row); }
    // The rows shown that match search, as rows of the model, found over the
    // whole result off the window's thread; nothing when stopped or failed.
    std::optional<std::vector<std::uint32_t>> Find(const RowSearch& search);

Q_SIGNALS:
    // The engine failed while more rows were fetched; delivered once control
    // is back in the event loop. The rows fetched before stay.
    void FetchFailed(const QString& message);

private:
    void Reset();
    void Fetch(std::size_t maxRows);
    // Counts the rows the query holds, telling the view nothing (it is reset).
    void TakeNewRowsQuietly();
    // Reads the result to its end; false when stopped.
    bool ReadToEnd();
    // Runs pass on the engine thread; false when stopped or failed.
    bool Pass(EngineWork work, std::function<void(const RowCache&, const std::function<void()>&)> pass);

    TQuery& query_;
    int rows_ = 0;
    int columns_ = 0;
    bool fetchFailed_ = false;
    // A fetch waits for the engine with the event loop turning: the view
    // must not start a second one meanwhile.
    bool fetching_ = false;
    std::shared_ptr<const RowOrder> order_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::optional<RowSearch> filter_;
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

// The result grid: a table view that keeps nothing for each row, only the
// rows' count from the model and one height for them all. A table view's
// row header holds a section for every row it is told of (160 MB for 20
// million rows), and told of a million rows at once it held the window's
// thread up; here the row header never hears of the rows, and the grid
// places, draws, moves and selects the rows itself, as the table view does.
// It stays a table view for what sees it from outside: the accessibility
// layer shows it as a table, with its cells.
//
// What may be called through QTableView or QAbstractItemView: the virtual
// functions the grid overrides (indexAt, visualRect, scrollTo, moveCursor,
// setSelection, visualRegionForSelection, sizeHintForColumn), which Qt's own
// mouse, keyboard, tooltip and accessibility code call; selectAll, which
// selects from the model's ranges; and everything about columns, which the
// column titles keep as a table view does. What must not: the table view's
// rowAt (not virtual: hidden here, and through the base class it reads the
// row header, which has no rows), rowViewportPosition, rowHeight, selectRow,
// selectColumn, showRow, hideRow, resizeRowsToContents and whatever else
// asks the row header about rows: they answer -1, 0 or nothing.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent);

    // The column titles select columns through the grid alone: the table
    // view's own selection of a column from them was undone at creation.
    bool OwnColumnSelection() const { return ownColumnSelection_; }

    // Puts the selected cells on the clipboard as tab-separated text with a
    // header line of the columns' names, the form spreadsheets take, and as
    // an HTML table (CopySelection). The text is made on the engine thread
    // with the progress window, so that a copy of a million rows can be
    // watched and stopped; values cut at BLOB SIZE are said, as after an
    // export.
    void CopySelection();

    // "Kopiuj jako": the selected cells (the rows and columns holding one)
    // on the clipboard as JSON, a Markdown table or INSERT statements (for
    // which the table's name is asked, the result's own offered), written
    // on the engine thread by the export's own writers.
    void CopySelectionAs(ExportFormat format);

    // The copy of Ctrl+C, as the context menu offers it.
    QAction* CopyAction() const { return copyAction_; }
    // The context menu's "Kopiuj jako" and its formats.
    QMenu* CopyAsMenu() const { return copyAsMenu_; }
    // Commands the context menu offers after the copy.
    void SetMenuActions(QList<QAction*> actions) { menuActions_ = std::move(actions); }

    // A click on a column's title: sorted ascending, then descending, then
    // back in the engine's order; the menu's entries do the same for the
    // current column.
    void SortByColumn(int column);
    void SortCurrentColumn(Qt::SortOrder order);
    void ShowEngineOrder();
    // The find bar over the grid (Ctrl+F, F3, Shift+F3), made at its first
    // use: every result page has a grid, and the bar's clear button has the
    // style read its icon from a picture file, a millisecond and more of the
    // window's start for a bar that is hidden until asked for.
    TGridFindBar* FindBar();

    // Column widths from the titles and the rows in view, within bounds.
    void FitColumns();

    // The selection's rectangles, of the rows shown; they may overlap.
    std::vector<CellRange> SelectedRanges() const;

    // The row at a position of the viewport, -1 where there is none.
    int rowAt(int y) const;

    void setModel(QAbstractItemModel* model) override;
    // The new rows are painted in a pass of the event loop of their own,
    // after the one that reset the model and fitted the columns: each takes
    // several milliseconds, and together they kept the window from its input
    // for most of a frame at every open.
    void reset() override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Measured over the rows in view: a million rows would take seconds.
    int sizeHintForColumn(int column) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Ctrl+Home and Ctrl+End select the cell they go to, and with Shift
    // reach the selection to it, as in a spreadsheet (Qt's item views only
    // move the current cell, for Ctrl+Space to pick).
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // The right mouse button and the keyboard's menu key.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Rows that fit in the viewport whole, at least one.
    int RowsInView() const;
    int TopRow() const;
    void SelectColumns(int from, int to, QItemSelectionModel::SelectionFlags command);

    QHeaderView* header_;
    int rowHeight_;

    // Puts model's order in the column's title.
    void ShowSortIndicator();
    void Arrange(int column, Qt::SortOrder order);

    QAction* copyAction_;
    QAction* sortUpAction_;
    QAction* sortDownAction_;
    QAction* engineOrderAction_;
    TGridFindBar* findBar_ = nullptr;
    QMenu* copyAsMenu_;
    QList<QAction*> menuActions_;
    // The column a press on the header began a selection of columns at.
    int pressedColumn_ = -1;
    bool ownColumnSelection_ = false;
    // updateGeometries places the header and sets the viewport's margins,
    // which lays the viewport out and asks for the geometries again.
    bool inGeometries_ = false;
    // Lets the viewport paint again at the next pass of the event loop.
    QTimer paintHold_;
};

} // namespace vostrel
