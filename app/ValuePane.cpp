// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ValuePane.h"

#include "app/QtText.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "systools/Exception.h"
#include "workbench/engine/Query.h"
#include "workbench/export/TextSink.h"
#include "workbench/value/CellValue.h"

#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerxml.h>

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QImage>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSplitter>
#include <QTextDocument>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>

namespace vostrel {

namespace {

// The text indented when it is a JSON object or array, or XML; empty otherwise.
QString Indented(const QByteArray& text, QString& kind)
{
    // Tried as JSON first, then as XML. An empty result means neither, and kind is set just before
    // each successful return, so a caller may read it only when the result is not empty. A bare
    // value such as 42 is not taken as JSON and ends up as plain text.
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError && (json.isObject() || json.isArray())) {
        kind = QStringLiteral("JSON");
        // The text is written anew from the parsed document, not cut from the input. Qt keeps
        // object keys sorted, so {"b":1,"a":2} is shown with a first; this is why the copy and the
        // save must not use it.
        return QString::fromUtf8(json.toJson(QJsonDocument::Indented));
    }
    // Spares ordinary text the XML parser: only a value whose first character after blanks is "<"
    // gets further.
    if (!text.trimmed().startsWith('<'))
        return {};
    QXmlStreamReader reader(text);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    while (!reader.atEnd()) {
        reader.readNext();
        // Checked after each token, so a document that breaks off halfway gives nothing at all,
        // not the part already written. "<a><b></a>" is thus shown as plain text.
        if (reader.hasError())
            return {};
        // Blanks between elements are dropped because the writer puts in its own line breaks and
        // indents; kept, the old ones would mix with them.
        if (reader.isCharacters() && reader.isWhitespace())
            continue;
        // The reader reports a start of document even when the value has no XML declaration, and
        // its version is then empty. Passing that token on would show a declaration the value does
        // not have.
        if (reader.tokenType() != QXmlStreamReader::StartDocument || !reader.documentVersion().isEmpty())
            writer.writeCurrentToken(reader);
    }
    kind = QStringLiteral("XML");
    // The writer opens an element on a line of its own, the first one too.
    if (out.startsWith(QLatin1Char('\n')))
        out.remove(0, 1);
    return out;
}

} // namespace

THexView::THexView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
}

// The new bytes must be in place before UpdateRange, which counts the lines from them. The view
// goes back to the top, so a value never opens at the scroll position of the one before.
void THexView::SetBytes(QByteArray bytes)
{
    bytes_ = std::move(bytes);
    verticalScrollBar()->setValue(0);
    UpdateRange();
    viewport()->update();
}

QString THexView::LineText(int line) const
{
    const qsizetype from = qsizetype(line) * kBytesPerLine;
    QString text = QStringLiteral("%1 ").arg(from, 8, 16, QLatin1Char('0')).toUpper();
    QString chars;
    for (int i = 0; i < kBytesPerLine; ++i) {
        if (from + i < bytes_.size()) {
            // Without the cast a byte from 80 hexadecimal up could be a negative char, and would
            // be neither printed as two digits nor compared rightly below.
            const auto b = static_cast<unsigned char>(bytes_[from + i]);
            text += QStringLiteral(" %1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            chars += b >= 32 && b < 127 ? QChar(b) : QLatin1Char('.');
        } else {
            // Three blanks stand in for " XX", so the characters of a short last line start in the
            // same column as those above. With 5 bytes left, 11 places are filled with 33 blanks.
            // An empty value also gets a line of full hexadecimal width here.
            text += QStringLiteral("   ");
        }
    }
    return text + QStringLiteral("  ") + chars;
}

void THexView::UpdateRange()
{
    // Rounded up, so a partly filled last line counts: 33 bytes give (33 + 15) / 16 = 3 lines, and
    // no bytes give 0.
    const int lines = int((bytes_.size() + kBytesPerLine - 1) / kBytesPerLine);
    const int inView = std::max(1, viewport()->height() / fontMetrics().lineSpacing());
    // The vertical bar counts lines, and its value is the first line paintEvent draws. With 100
    // lines and 20 in view it runs from 0 to 80, which puts the last line at the bottom.
    verticalScrollBar()->setRange(0, std::max(0, lines - inView));
    verticalScrollBar()->setPageStep(inView);
    // The horizontal bar counts pixels, unlike the vertical one. The 8 covers the 4 pixels
    // paintEvent leaves at the left and as many at the right.
    const int width = fontMetrics().horizontalAdvance(LineText(0)) + 8;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void THexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateRange();
}

void THexView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int spacing = fontMetrics().lineSpacing();
    const int lines = int((bytes_.size() + kBytesPerLine - 1) / kBytesPerLine);
    const int first = verticalScrollBar()->value();
    const int x = 4 - horizontalScrollBar()->value();
    // Ends at the last line or at the lower edge of the viewport, whichever comes first, so the
    // work depends on the height of the view and not on the size of the value. drawText takes the
    // baseline, hence the ascent added to y.
    for (int line = first, y = 0; line < lines && y < viewport()->height(); ++line, y += spacing)
        painter.drawText(x, y + fontMetrics().ascent(), LineText(line));
}

TValuePane::TValuePane(ResultPages& pages, std::function<void(std::string_view)> failure)
    : ResultView(pages), failure_(std::move(failure))
{
    setObjectName(QStringLiteral("ValuePane"));
    setAccessibleName(QStringLiteral("Wartość"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Wartość"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    copy_ = new QPushButton(QStringLiteral("Kopiuj"), this);
    save_ = new QPushButton(QStringLiteral("Zapisz wartość…"), this);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("ValuePaneClose"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("✕"));
    close->setAccessibleName(QStringLiteral("Zamknij"));
    close->setToolTip(QStringLiteral("Zamknij"));
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(copy_);
    bar->addWidget(save_);
    bar->addWidget(close);
    layout->addLayout(bar);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("ValueInfo"));
    info_->setWordWrap(true);
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(info_);
    stack_ = new QStackedWidget(this);
    text_ = new QPlainTextEdit(stack_);
    text_->setObjectName(QStringLiteral("ValueText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The bar is always there: a long paragraph laid out at the width
    // without it would be laid out once more when the bar comes.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    code_ = new QsciScintilla(stack_);
    code_->setObjectName(QStringLiteral("ValueCode"));
    code_->setUtf8(true);
    code_->setEolMode(QsciScintilla::EolUnix);
    code_->setReadOnly(true);
    // Nothing is edited here: a megabyte shown needs no second copy to undo.
    code_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    // Indented lines are short; a long one scrolls sideways, as in the
    // editor: wrapping every line of a megabyte of text first would keep the
    // window waiting for a second.
    code_->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    // With tracking on, the width starts at 1 pixel and grows to the widest line displayed, so the
    // sideways bar does not offer room that no line needs.
    code_->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    json_ = new QsciLexerJSON(code_);
    ColourLexer(json_, std::array{int(QsciLexerJSON::String), int(QsciLexerJSON::UnclosedString)});
    xml_ = new QsciLexerXML(code_);
    ColourLexer(xml_, std::array{int(QsciLexerXML::HTMLDoubleQuotedString), int(QsciLexerXML::HTMLSingleQuotedString)});
    code_->setLexer(json_);
    {
        // The levels fold at the margin's boxes; the margins in the face colour.
        const QPalette palette = QApplication::palette();
        // Margins 0 and 1 get no width, which leaves margin 2, used for folding below, as the one
        // to be seen.
        code_->setMarginWidth(0, 0);
        code_->setMarginWidth(1, 0);
        code_->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
        code_->setFoldMarginColors(palette.color(QPalette::Button), palette.color(QPalette::Button));
        code_->setMarkerForegroundColor(palette.color(QPalette::Base));
        code_->setMarkerBackgroundColor(palette.color(QPalette::Text));
        code_->setCaretForegroundColor(palette.color(QPalette::Text));
        code_->setSelectionBackgroundColor(palette.color(QPalette::Highlight));
        code_->setSelectionForegroundColor(palette.color(QPalette::HighlightedText));
    }
    code_->installEventFilter(this);
    hex_ = new THexView(stack_);
    hex_->setObjectName(QStringLiteral("ValueHex"));
    picture_ = new QLabel(stack_);
    picture_->setObjectName(QStringLiteral("ValuePicture"));
    picture_->setAlignment(Qt::AlignCenter);
    // A label with a pixmap otherwise asks for at least the pixmap's size, and the pane could not
    // be made narrower than the picture it shows.
    picture_->setMinimumSize(1, 1);
    stack_->addWidget(text_);
    stack_->addWidget(code_);
    stack_->addWidget(hex_);
    stack_->addWidget(picture_);
    layout->addWidget(stack_, 1);
    connect(copy_, &QPushButton::clicked, this, &TValuePane::Copy);
    connect(save_, &QPushButton::clicked, this, &TValuePane::Save);
    connect(close, &QToolButton::clicked, this, &TValuePane::Close);
    showAction_ = new QAction(QStringLiteral("Pokaż wartość"), this);
    showAction_->setObjectName(QStringLiteral("acShowValue"));
    showAction_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return));
    // Follow adds this one action to each grid it meets; the widget context makes the shortcut
    // work only in the grid that has the focus.
    showAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(showAction_, &QAction::triggered, this, &TValuePane::Open);
    // Hidden explicitly, so that being put into a splitter does not show it. isHidden() is from
    // here on the test for whether the pane is closed.
    hide();
    Follow(pages.Shown());
}

// Puts the pane beside the page's grid. A grid already in a splitter only has the pane moved
// there; otherwise a splitter takes the grid's place in its box layout and stays for later calls.
// When the grid's parent has no box layout nothing is changed, and Open has to check for that.
void TValuePane::Place(const ResultPages::Page& page)
{
    QWidget* holder = page.grid->parentWidget();
    if (auto* splitter = qobject_cast<QSplitter*>(holder)) {
        if (parentWidget() != splitter)
            splitter->addWidget(this);
        return;
    }
    auto* box = holder ? qobject_cast<QBoxLayout*>(holder->layout()) : nullptr;
    if (!box)
        return;
    // The grid and the pane side by side, the bar between them to move.
    // Moved into the splitter, the grid is hidden for a moment, and a hidden
    // widget with the focus passes it on as Tab would: the grid's Tab moves
    // to the next cell, and the pane would open on the cell beside the one
    // it was asked for. The grid keeps its cell and the focus.
    TDBGrid& grid = *page.grid;
    const bool focused = grid.hasFocus();
    const bool tabs = grid.tabKeyNavigation();
    grid.setTabKeyNavigation(false);
    auto* splitter = new QSplitter(Qt::Horizontal, holder);
    splitter->setChildrenCollapsible(false);
    // The index is asked for while the grid is still in the box: adding it to the splitter gives
    // it a new parent and takes it out of the layout.
    box->insertWidget(box->indexOf(&grid), splitter, 1);
    splitter->addWidget(&grid);
    splitter->addWidget(this);
    // When the splitter grows, the grid takes three parts and the pane one: of 400 more pixels
    // about 300 go to the grid.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->show();
    grid.setTabKeyNavigation(tabs);
    if (focused)
        grid.setFocus();
}

void TValuePane::Open()
{
    const ResultPages::Page page = Pages().Shown();
    if (!page.grid)
        return;
    Follow(page);
    Place(page);
    // Place found no spot for the pane; shown without a parent it would become a window of its
    // own.
    if (!parentWidget())
        return;
    // A closed pane may still hold the value it showed last. Emptying the views before show()
    // avoids laying that value out again just to replace it.
    if (isHidden())
        ShowView(nullptr);
    // Must come before ShowCurrent, which does nothing while the pane is hidden.
    show();
    ShowCurrent();
}

void TValuePane::PageShown(const ResultPages::Page& page)
{
    // Done for a closed pane too, as this is what gives the new page's grid its double click and
    // Shift+Enter.
    Follow(page);
    if (!isHidden() && page.grid && parentWidget() != page.grid->parentWidget())
        Place(page);
    ShowCurrent();
}
void TValuePane::ResultRan(const ResultPages::Page& page)
{
    // The result may belong to a page that is not in front, and the pane must then stay with the
    // one shown. Following again also connects to the selection model the grid has now.
    if (page.query == Pages().Shown().query)
        Follow(Pages().Shown());
    ShowCurrent();
}
void TValuePane::RowsChanged(const ResultPages::Page& page)
{
    if (page.query == Pages().Shown().query)
        Follow(Pages().Shown());
    ShowCurrent();
}

void TValuePane::Follow(const ResultPages::Page& page)
{
    page_ = page;
    // Both connections are replaced at each call. Left in place, they would pile up, one double
    // click would open the pane several times, and the grid of an earlier page would still drive
    // it.
    disconnect(current_);
    disconnect(doubleClick_);
    if (!page.grid)
        return;
    // The action in the grid's list marks a grid already prepared, so this happens once per grid.
    // Neither is taken back when another page is followed; eventFilter therefore compares the
    // sender with the grid of page_.
    if (!page.grid->actions().contains(showAction_)) {
        page.grid->addAction(showAction_);
        page.grid->installEventFilter(this);
    }
    doubleClick_ = connect(page.grid, &QAbstractItemView::doubleClicked, this, &TValuePane::Open);
    if (QItemSelectionModel* model = page.grid->selectionModel())
        current_ = connect(model, &QItemSelectionModel::currentChanged, this, [this] { ShowCurrent(); });
}

void TValuePane::ShowCurrent()
{
    if (isHidden() || !page_.grid || !page_.query || !page_.model)
        return;
    const QModelIndex index = page_.grid->currentIndex();
    // The state is reset to NULL before anything can return, so that Copy and Save never act on
    // the value of the cell left behind.
    null_ = true;
    bytes_.clear();
    copyText_.clear();
    image_ = QImage();
    // The grid's current index can be missing or lie past the rows the model has, and the query
    // can be closed; the pane is then emptied and its buttons disabled.
    if (!index.isValid() || !page_.query->Active() || index.row() >= page_.model->rowCount()) {
        info_->setText(QString());
        text_->setPlainText(QString());
        ShowView(text_);
        copy_->setEnabled(false);
        save_->setEnabled(false);
        return;
    }
    // The query counts rows in its own way, so the grid's row goes through the model first; the
    // column is used as it is.
    const std::size_t row = page_.model->SourceRow(index.row());
    const auto column = std::size_t(index.column());
    const TField& field = page_.query->Fields()[column];
    const CellView cell = page_.query->Cell(row, column);
    copy_->setEnabled(true);
    // A NULL can be copied, as the word NULL, but not saved.
    save_->setEnabled(!cell.isNull);
    const QString cut = cell.truncated ? ToQString(TruncationNote(page_.query->BlobSizeBytes())).trimmed() : QString();
    const QString name = ToQString(field.FieldName);
    if (cell.isNull) {
        copyText_ = QStringLiteral("NULL");
        info_->setText(name + QStringLiteral(": NULL"));
        text_->setPlainText(QStringLiteral("NULL"));
        ShowView(text_);
        return;
    }
    null_ = false;
    bytes_ = ValueBytes(cell, field);
    // This wraps the memory of bytes_ without copying it, so it holds only while bytes_ is
    // unchanged. It serves the decoding within this call; the hex view, which keeps its value,
    // gets a real copy below.
    const QByteArray bytes = QByteArray::fromRawData(bytes_.data(), qsizetype(bytes_.size()));
    QString info;
    if (KindOf(field) == ValueKind::Binary) {
        copyText_ = ToQString(cell.text);
        info = QStringLiteral("%1: bajty: %2").arg(name).arg(bytes_.size());
        // The attempt to decode decides the view: what Qt cannot read leaves image_ null and goes
        // to the hex view, and ScalePicture then has nothing to do on a resize.
        if (image_.loadFromData(bytes)) {
            info += QStringLiteral(" · obraz %1 × %2 px").arg(image_.width()).arg(image_.height());
            ShowView(picture_);
            ScalePicture();
        } else {
            hex_->SetBytes(QByteArray(bytes_.data(), qsizetype(bytes_.size())));
            ShowView(hex_);
        }
    } else {
        const QString text = ToQString(bytes_);
        copyText_ = text;
        // Counted in code points, not in QString's 16-bit units: an emoji outside the basic plane
        // takes two units and 4 bytes of UTF-8 but counts as one character.
        info = QStringLiteral("%1: znaki: %2, bajty: %3").arg(name).arg(text.toUcs4().size()).arg(bytes_.size());
        QString kind;
        const QString indented = Indented(bytes, kind);
        if (indented.isEmpty()) {
            // Shown first, at the pane's width: a long paragraph laid out in
            // the hidden view would be laid out again once it is shown.
            ShowView(text_);
            text_->setPlainText(text);
        } else {
            info += QStringLiteral(" · ") + kind;
            ShowCode(indented, kind == QLatin1String("JSON") ? json_ : xml_);
        }
    }
    info_->setText(cut.isEmpty() ? info : info + QStringLiteral(" · ") + cut);
}

void TValuePane::ShowCode(const QString& text, QsciLexer* lexer)
{
    if (code_->lexer() != lexer)
        code_->setLexer(lexer);
    code_->setText(text);
    ShowView(code_);
}

void TValuePane::ShowView(QWidget* view)
{
    // The views not shown let go of their value: a long text kept in a
    // hidden view is laid out again whenever the pane is shown or resized.
    if (view != text_ && !text_->document()->isEmpty())
        text_->clear();
    if (view != code_ && code_->length() > 0)
        code_->clear();
    if (view != hex_ && !hex_->Bytes().isEmpty())
        hex_->SetBytes({});
    if (view != picture_)
        picture_->clear();
    // With nullptr the page in front stays the same, only emptied.
    if (view)
        stack_->setCurrentWidget(view);
}

void TValuePane::ScalePicture()
{
    if (image_.isNull())
        return;
    // Fits the label but enlarges at most 64 times: a 2 × 2 picture in a label of 600 × 400 gets
    // 128 × 128. One of 1000 × 500 in 400 × 400 becomes 400 × 200. Scaling starts from image_ each
    // time, so repeated resizing does not blur it further.
    const QSize room = picture_->size().boundedTo(image_.size().expandedTo(QSize(1, 1)) * 64);
    picture_->setPixmap(QPixmap::fromImage(image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TValuePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ScalePicture();
}

bool TValuePane::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the indented text: the editor would take it to cancel a selection.
    if (event->type() == QEvent::KeyPress && watched == code_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    // Shift+Enter in a grid: the grid's own keys would take it as a move.
    if (event->type() == QEvent::KeyPress && watched == page_.grid) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the keypad carries a modifier of its own, which is masked out. Any other key
        // held with Shift, such as Ctrl, leaves the event to the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            Open();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TValuePane::keyPressEvent(QKeyEvent* event)
{
    // Reached when the focused view inside the pane leaves Esc unhandled and Qt passes it up to
    // the parent; code_ is dealt with in eventFilter.
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TValuePane::Close()
{
    // Only hides: page_ and the connections stay, so the grid can open the pane again. The focus
    // goes back to the grid, where the keys that open it work.
    hide();
    if (page_.grid)
        page_.grid->setFocus();
}

void TValuePane::Copy() { QApplication::clipboard()->setText(copyText_); }

void TValuePane::SaveTo(const QString& path)
{
    try {
        SaveValue(path.toStdString(), bytes_);
    } catch (const std::exception& e) {
        // An exception from the write ends here as a message and does not travel on into Qt's
        // event handling.
        failure_(e.what());
    }
}

void TValuePane::Save()
{
    // An empty bytes_ cannot tell NULL from an empty value, so the flag decides: an empty text may
    // be saved, a NULL may not.
    if (null_)
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz wartość"));
    // The path is empty when the dialog was cancelled.
    if (!path.isEmpty())
        SaveTo(path);
}

} // namespace vostrel
