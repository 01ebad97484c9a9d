#pragma once
// The result grid: one table model over the query, reset whenever the query
// opens or closes, fetching further rows in blocks as the view asks for them.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <string>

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
    // Rows the view is told of in one pass of the event loop.
    static constexpr int kInsertBatchRows = 50000;

Q_SIGNALS:
    // The engine failed while more rows were fetched; delivered once control
    // is back in the event loop. The rows fetched before stay.
    void FetchFailed(const QString& message);
    // The view has been told of every row the query holds (after a take in batches).
    void RowsSettled();

private:
    void Reset();
    void Fetch(std::size_t maxRows);
    void TakeNewRows();

    TQuery& query_;
    int rows_ = 0;
    int columns_ = 0;
    bool fetchFailed_ = false;
    // A fetch waits for the engine with the event loop turning: the view
    // must not start a second one meanwhile.
    bool fetching_ = false;
    bool insertPending_ = false;
};

// Draws NULL cells as a dimmed mark that is not part of the value.
class TNullMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static const QString kMark;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent);

    // The selected cells as tab-separated text with a header line of the
    // columns' titles, the form spreadsheets take from the clipboard.
    QString SelectionText() const;
    void CopySelection() const;

    // Column widths from the titles and the rows in view, within bounds.
    void FitColumns();
    void setModel(QAbstractItemModel* model) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Ctrl+End waits for the view to be told of the last rows.
    bool endPending_ = false;
};

} // namespace vostrel
