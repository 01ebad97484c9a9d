// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pane "Wartość" at the right of the result grid: the current cell's
// value whole, as the row cache holds it, following the current cell while
// open. Text is wrapped with its length in characters and bytes, JSON and
// XML indented with their levels foldable, binary values drawn as a hex
// view (only the lines in view)
// or, when Qt reads them as a picture, as that picture scaled to fit. What
// is copied and saved is the value as held (workbench/value/), never the
// indented text shown.
#include "app/ResultView.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QByteArray>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

class QsciLexer;

namespace vostrel {

// Bytes as lines of sixteen: the offset, the bytes in hexadecimal, and the
// printable ones as characters. Paints only the lines in view, so that a
// value of a megabyte opens as fast as a short one.
class THexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kBytesPerLine = 16;
    explicit THexView(QWidget* parent);
    void SetBytes(QByteArray bytes);
    const QByteArray& Bytes() const { return bytes_; }
    // The text of line as drawn.
    QString LineText(int line) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateRange();
    QByteArray bytes_;
};

class TValuePane : public QWidget, public ResultView {
    Q_OBJECT
public:
    // failure shows a failed save's message in the window's error box.
    TValuePane(ResultPages& pages, std::function<void(std::string_view)> failure);

    // Opens the pane beside the grid of the page shown, on its current cell.
    void Open();
    // Writes the value shown as held to path (binary as its bytes, text as UTF-8).
    void SaveTo(const QString& path);

    // What the pane shows: the text view, the indented JSON or XML with its
    // fold margin, the hex view or the picture.
    QPlainTextEdit* Text() const { return text_; }
    QsciScintilla* Code() const { return code_; }
    THexView* Hex() const { return hex_; }
    QLabel* Picture() const { return picture_; }
    QLabel* Info() const { return info_; }
    QWidget* Shown() const { return stack_->currentWidget(); }
    // "Pokaż wartość", with Shift+Enter in the grids.
    QAction* ShowAction() const { return showAction_; }

    void PageShown(const ResultPages::Page& page) override;
    void ResultRan(const ResultPages::Page& page) override;
    void RowsChanged(const ResultPages::Page& page) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Follow(const ResultPages::Page& page);
    void ShowCurrent();
    void Place(const ResultPages::Page& page);
    void Copy();
    void Save();
    void ScalePicture();
    void ShowCode(const QString& text, QsciLexer* lexer);
    // view shown in the pane, the others emptied; nullptr empties them all.
    void ShowView(QWidget* view);
    void Close();

    std::function<void(std::string_view)> failure_;
    ResultPages::Page page_;
    QMetaObject::Connection current_, doubleClick_;
    QLabel* info_;
    QPushButton* copy_;
    QPushButton* save_;
    QStackedWidget* stack_;
    QPlainTextEdit* text_;
    QsciScintilla* code_;
    QsciLexer* json_;
    QsciLexer* xml_;
    THexView* hex_;
    QLabel* picture_;
    QAction* showAction_;
    QImage image_;
    // The value as held, for the copy and the save.
    std::string bytes_;
    QString copyText_;
    bool null_ = true;
};

} // namespace vostrel
