// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SQL editor: a QScintilla editor with the SQL lexer, a gutter with line
// numbers and a footer with the caret's line and column.
#include "workbench/sqltext/SqlDialect.h"

#include <Qsci/qsciscintilla.h>

#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QStringList>

#include <span>
#include <string>

class QAction;
class QsciLexer;
class QsciLexerSQL;

namespace vostrel {

// lexer's styles in the window's code font and the palette's text on its
// base, the styles named navy (comments, strings) in the design's navy.
void ColourLexer(QsciLexer* lexer, std::span<const int> navy);

class Completer;
class TFindBar;

// The editor proper. Keys reserved for the window's commands (F9) are never
// taken by the editor, whatever its own key bindings say.
class TSqlEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSqlEditor(QWidget* parent);

    void ReserveKeys(const QList<QKeySequence>& keys);
    bool IsReserved(int keyWithModifiers) const;
    // The window's commands the editor's context menu offers after its own.
    void AddMenuActions(const QList<QAction*>& actions) { menuActions_ += actions; }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<int> reserved_;
    QList<QAction*> menuActions_;
};

class TSyntaxMemo : public QFrame {
    Q_OBJECT
public:
    explicit TSyntaxMemo(QWidget* parent);

    TSqlEditor* Editor() const { return editor_; }
    QsciLexerSQL* Lexer() const { return lexer_; }
    QLabel* Footer() const { return footer_; }
    // Made after the first paint, or when first wanted before.
    TFindBar* Finder();

    // The whole text, lines separated by line feeds.
    QString Text() const;
    void SetText(const QString& text);
    // The selected text, or else the statement around the caret (UTF-8).
    std::string StatementToRun() const;

    // How the text is read (the statement at the caret, completion) and
    // highlighted: the connected engine's reading, set at connect.
    void SetDialect(const SqlDialect& dialect);
    const SqlDialect& Dialect() const { return dialect_; }

    // Completion from completer (not owned): on Ctrl+Space, and by itself
    // after three letters of a word or after a ".".
    void SetCompleter(Completer* completer) { completer_ = completer; }
    // Shows what there is to complete at the caret; explicit (Ctrl+Space)
    // also for a word of fewer than three letters.
    void ShowCompletion(bool explicitly);
    // The catalogue has new names: a list that waited for them is shown now.
    void CatalogueChanged();
    // The entries of the completion list shown last, while it is open.
    QStringList CompletionList() const;

    // Ctrl+F, F3, Shift+F3, Ctrl+H; Ctrl+Space.
    QAction* acFind;
    QAction* acFindNext;
    QAction* acFindPrevious;
    QAction* acReplace;
    QAction* acComplete;

private:
    void ShowCaretPosition();
    // Scrolls back to the left edge when the lines on screen fit without
    // the width the view was scrolled for.
    void FitWidth();

    TSqlEditor* editor_;
    QsciLexerSQL* lexer_;
    void CharacterAdded(int character);
    // word, typed out, is the one entry of the open list that starts with it.
    bool OnlyEntryIs(const QString& word) const;

    Completer* completer_ = nullptr;
    SqlDialect dialect_ = kGenericSql;
    // The caret position where a list waits for columns being read; -1 for none.
    long waitingAt_ = -1;
    QStringList shown_;
    TFindBar* finder_ = nullptr;
    QLabel* footer_;
};

} // namespace vostrel
