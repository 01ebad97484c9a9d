#include "app/QueryGrid.h"

#include "app/Application.h"
#include "app/QtText.h"
#include "workbench/csv/SelectionCopy.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/DatabaseError.h"
#include "workbench/engine/Query.h"
#include "workbench/rows/RowCache.h"
#include "workbench/texts/Texts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

namespace vostrel {

namespace {

// Cells longer than this are drawn from their start only; the rest could
// not be seen in a grid cell anyway.
constexpr qsizetype kMaxPaintedChars = 1000;

} // namespace

TQueryModel::TQueryModel(TQuery& query, QObject* parent) : QAbstractTableModel(parent), query_(query)
{
    query_.SetStateListener([this] { Reset(); });
    Reset();
    // A table view keeps a section of its row header, 8 bytes, for every row
    // it is told of: 160 MB for 20 million rows. Counted against the row
    // caches' memory limit, so that the rows give way to the temporary file
    // and the result's whole cost stays within the limit.
    RowCache::SetOutsideBytesPerRow(kViewBytesPerRow);
}

TQueryModel::~TQueryModel() { query_.SetStateListener({}); }

void TQueryModel::Reset()
{
    beginResetModel();
    const bool active = query_.Active();
    rows_ = active ? static_cast<int>(std::min<std::size_t>(query_.RecordCount(), INT_MAX)) : 0;
    columns_ = active ? static_cast<int>(query_.Fields().size()) : 0;
    fetchFailed_ = false;
    endResetModel();
}

int TQueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TQueryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant TQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return query_.Cell(row, column).isNull ? QString() : ToQString(query_.DisplayText(row, column));
    case Qt::AccessibleTextRole:
        return query_.Cell(row, column).isNull ? TNullMarkDelegate::kMark : ToQString(query_.DisplayText(row, column));
    case IsNullRole:
        return query_.Cell(row, column).isNull;
    case Qt::ToolTipRole: {
        // A cut value's note sits at the end of a long text, out of sight in
        // the cell: the tip shows it.
        const CellView cell = query_.Cell(row, column);
        if (!cell.truncated)
            return {};
        const std::string text = query_.DisplayText(row, column);
        return ToQString(std::string_view(text).substr(cell.text.size())).trimmed();
    }
    case Qt::TextAlignmentRole:
        return query_.Fields()[column].IsNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return ToQString(query_.Fields()[static_cast<std::size_t>(section)].FieldName);
    return {};
}

Qt::ItemFlags TQueryModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TQueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && columns_ > 0 && !fetchFailed_ && !fetching_ && query_.Active() &&
           !query_.AllFetched() && rows_ < INT_MAX;
}

void TQueryModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        Fetch(kFetchBlockRows);
}

void TQueryModel::FetchAll()
{
    if (canFetchMore({}))
        Fetch(std::size_t(INT_MAX) - std::size_t(rows_));
}

void TQueryModel::Fetch(std::size_t maxRows)
{
    fetching_ = true;
    try {
        query_.FetchMore(maxRows);
        fetching_ = false;
        TakeNewRows();
    } catch (const std::exception& e) {
        fetching_ = false;
        fetchFailed_ = true;
        TakeNewRows();
        // The view asks for rows in the middle of its own painting and
        // scrolling: the error is reported once that has finished.
        QMetaObject::invokeMethod(
            this, [this, message = QString::fromStdString(e.what())] { Q_EMIT FetchFailed(message); },
            Qt::QueuedConnection);
    }
}

void TQueryModel::TakeNewRows()
{
    const int total = static_cast<int>(std::min<std::size_t>(query_.RecordCount(), INT_MAX));
    if (total <= rows_)
        return;
    // The view keeps an entry per row: a million rows at once would hold the
    // window's thread up, so a large take is shown a batch per pass of the
    // event loop.
    const int upTo = std::min(total, rows_ + kInsertBatchRows);
    beginInsertRows({}, rows_, upTo - 1);
    rows_ = upTo;
    endInsertRows();
    if (upTo < total) {
        if (!insertPending_) {
            insertPending_ = true;
            QTimer::singleShot(0, this, [this] {
                insertPending_ = false;
                TakeNewRows();
            });
        }
    } else {
        Q_EMIT RowsSettled();
    }
}

bool TQueryModel::Settled() const
{
    return rows_ >= static_cast<int>(std::min<std::size_t>(query_.RecordCount(), INT_MAX));
}

const QString TNullMarkDelegate::kMark = QStringLiteral("NULL");

void TNullMarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(TQueryModel::IsNullRole).toBool()) {
        option->text = kMark;
        option->font.setItalic(true);
        const QColor dimmed = option->palette.color(QPalette::Disabled, QPalette::Text);
        option->palette.setColor(QPalette::Text, dimmed);
        option->palette.setColor(QPalette::HighlightedText,
                                 option->palette.color(QPalette::Disabled, QPalette::HighlightedText));
    } else if (option->text.size() > kMaxPaintedChars) {
        option->text.truncate(kMaxPaintedChars);
        option->text.append(QChar(0x2026));
    }
}

namespace {

// Lays text out as one line of width, keeping the glyphs for drawing.
QTextLine LayOutLine(QTextLayout& layout, const QTextOption& option, int width)
{
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

// The text cut with an ellipsis to width, where the style's elision cuts it:
// after the last whole character that leaves room for the ellipsis.
QString ElidedRight(const QTextLayout& layout, const QTextLine& line, const QFont& font, int width)
{
    QString ellipsis(QChar(0x2026));
    const QFontMetricsF metrics(font);
    if (!metrics.inFont(ellipsis.front()))
        ellipsis = QStringLiteral("...");
    const qreal room = width - metrics.horizontalAdvance(ellipsis);
    const QString& text = layout.text();
    int kept = 0;
    for (int next = layout.nextCursorPosition(0); next > kept; next = layout.nextCursorPosition(next)) {
        if (line.cursorToX(next) >= room)
            break;
        kept = next;
    }
    return text.left(kept) + ellipsis;
}

} // namespace

void TNullMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The current cell's focus frame is placed from the text's layout, and
    // check marks and icons take room from the text: the style draws those.
    const bool plain = !(cell.state & QStyle::State_HasFocus) && !(cell.state & QStyle::State_Editing) &&
                       !(cell.features & (QStyleOptionViewItem::HasCheckIndicator |
                                          QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText)) &&
                       !cell.text.contains(QChar::LineSeparator);
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (!plain || cell.text.isEmpty()) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    // The same text rectangle, margins and alignment as the style's own drawing.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QTextLayout layout(cell.text, cell.font);
    QTextLine line = LayOutLine(layout, textOption, textRect.width());
    if (line.naturalTextWidth() > textRect.width()) {
        if (cell.textElideMode != Qt::ElideRight || cell.direction != Qt::LeftToRight) {
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            return;
        }
        // Cut from the layout at hand: the style measures the text several times over.
        layout.setText(ElidedRight(layout, line, cell.font, textRect.width()));
        line = LayOutLine(layout, textOption, textRect.width());
    }
    const QRect placed =
        QStyle::alignedRect(Qt::LeftToRight, cell.displayAlignment, layout.boundingRect().size().toSize(), textRect);

    painter->save();
    painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & cell.rect : QRegion(cell.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(
        cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
}

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    copyAction_ = new QAction(QStringLiteral("Kopiuj"), this);
    copyAction_->setObjectName(QStringLiteral("acCopy"));
    // Shown in the menu only: the key itself is handled in keyPressEvent.
    copyAction_->setShortcut(QKeySequence::Copy);
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction_, &QAction::triggered, this, &TDBGrid::CopySelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new TNullMarkDelegate(this));
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // Columns are fitted to the rows in view: measuring a thousand rows
    // held the window's thread up at every open.
    horizontalHeader()->setResizeContentsPrecision(0);
    paintHold_.setSingleShot(true);
    paintHold_.setInterval(0);
    connect(&paintHold_, &QTimer::timeout, this, [this] { viewport()->setUpdatesEnabled(true); });
}

void TDBGrid::setModel(QAbstractItemModel* model)
{
    QAbstractItemModel* const old = this->model();
    if (model == old)
        return;
    QTableView::setModel(model);
    // A grid that goes from model to model (the further result pages') hears only the one it shows.
    if (old)
        disconnect(old, nullptr, this, nullptr);
    endPending_ = false;
    if (auto* rows = qobject_cast<TQueryModel*>(model)) {
        connect(rows, &TQueryModel::RowsSettled, this, [this] {
            if (!std::exchange(endPending_, false))
                return;
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QTableView::keyPressEvent(&end);
        });
        connect(rows, &QAbstractItemModel::modelReset, this, [this] { endPending_ = false; });
    }
}

void TDBGrid::reset()
{
    rowsBelowOnly_ = false;
    resetLaidOut_ = false;
    QTableView::reset();
    if (paintHold_.isActive() || !isVisible())
        return;
    viewport()->setUpdatesEnabled(false);
    // A timer, not a queued call: those are delivered with the paint, in
    // the same pass.
    paintHold_.start();
}

void TDBGrid::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // Told before the row header: rowAt still sees the rows as they were. A
    // view not yet full shows the new rows, and the layout a reset asked
    // for must still repaint.
    const int lastInView = rowAt(viewport()->height() - 1);
    rowsBelowOnly_ = resetLaidOut_ && !parent.isValid() && lastInView >= 0 && start > lastInView;
    QTableView::rowsInserted(parent, start, end);
}

void TDBGrid::doItemsLayout()
{
    resetLaidOut_ = true;
    if (std::exchange(rowsBelowOnly_, false)) {
        // What the base does, but for repainting the viewport: the scroll bar's range.
        updateGeometries();
        return;
    }
    QTableView::doItemsLayout();
}

void TDBGrid::FitColumns()
{
    const int rowHeight = fontMetrics().height() + 6;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    if (!model())
        return;
    const int limit = std::max(64, viewport()->width() / 2);
    for (int column = 0; column < model()->columnCount(); ++column) {
        const int wanted = std::max(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
        setColumnWidth(column, std::clamp(wanted + 8, 48, limit));
    }
}

void TDBGrid::CopySelection()
{
    auto* rows = qobject_cast<TQueryModel*>(model());
    if (!rows || !selectionModel() || !selectionModel()->hasSelection())
        return;
    // The selection's rectangles, not its cells: Ctrl+A over a million rows is one.
    std::vector<CellRange> ranges;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        ranges.push_back(
            CellRange{std::size_t(r.top()), std::size_t(r.left()), std::size_t(r.bottom()), std::size_t(r.right())});
    SelectionText copy;
    try {
        copy = rows->Query().CopyCells(ranges);
    } catch (const std::exception& e) {
        // Stopped by the user: nothing to say, the clipboard is as it was.
        if (e.what() != kCancelledMessage)
            ShowErrorMessage(window(), QStringLiteral("Error"), ToQString(e.what()));
        return;
    }
    if (copy.text.empty())
        return;
    auto* data = new QMimeData;
    data->setText(ToQString(std::exchange(copy.text, {})));
    data->setHtml(ToQString(std::exchange(copy.html, {})));
    QApplication::clipboard()->setMimeData(data);
    if (copy.cutValues > 0) {
        // The clipboard holds less than the data source: the user must hear it.
        ShowMessage(window(), QMessageBox::Information, QStringLiteral("Kopiuj"),
                    ToQString(CutValuesNote(copy.cutValues, rows->Query().BlobSizeBytes())));
    }
}

void TDBGrid::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("GridMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    copyAction_->setEnabled(selectionModel() && selectionModel()->hasSelection());
    menu->addAction(copyAction_);
    const bool hasResult = model() && model()->columnCount() > 0;
    for (QAction* action : menuActions_) {
        action->setEnabled(hasResult);
        menu->addAction(action);
    }
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the menu key: under the current cell, or the grid's corner.
        const QRect cell = visualRect(currentIndex());
        at = viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0));
    }
    menu->popup(at);
    event->accept();
}

QItemSelectionModel::SelectionFlags TDBGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && (modifiers & Qt::ControlModifier)) {
            // The grid selects cells, not rows: no row or column flag.
            return modifiers & Qt::ShiftModifier ? QItemSelectionModel::SelectCurrent
                                                 : QItemSelectionModel::ClearAndSelect;
        }
    }
    return QTableView::selectionCommand(index, event);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // Tab moves between cells; Ctrl+Tab is the pages' own key, as on every
    // other page (the view would take it as one more Tab).
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        // Ctrl+End goes to the last row of the result, not of the rows fetched so far.
        if (auto* rows = qobject_cast<TQueryModel*>(model())) {
            rows->FetchAll();
            if (!rows->Settled()) {
                // The view is shown the rows in batches: it goes there once it has them all.
                endPending_ = true;
                event->accept();
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace vostrel
