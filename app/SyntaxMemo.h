#pragma once
// The SQL editor: a QScintilla editor with the SQL lexer, a gutter with line
// numbers and a footer with the caret's line and column.
#include <Qsci/qsciscintilla.h>

#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QList>

#include <string>

class QAction;
class QsciLexerSQL;

namespace vostrel {

class FindBar;

// The editor proper. Keys reserved for the window's commands (F9) are never
// taken by the editor, whatever its own key bindings say.
class TSqlEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSqlEditor(QWidget* parent);

    void ReserveKeys(const QList<QKeySequence>& keys);
    bool IsReserved(int keyWithModifiers) const;

protected:
    bool event(QEvent* event) override;

private:
    QList<int> reserved_;
};

class TSyntaxMemo : public QFrame {
    Q_OBJECT
public:
    explicit TSyntaxMemo(QWidget* parent);

    TSqlEditor* Editor() const { return editor_; }
    QsciLexerSQL* Lexer() const { return lexer_; }
    QLabel* Footer() const { return footer_; }
    FindBar* Finder() const { return finder_; }

    // The whole text, lines separated by line feeds.
    QString Text() const;
    void SetText(const QString& text);
    // The selected text, or else the statement around the caret (UTF-8).
    std::string StatementToRun() const;

    // Ctrl+F, F3, Shift+F3, Ctrl+H.
    QAction* acFind;
    QAction* acFindNext;
    QAction* acFindPrevious;
    QAction* acReplace;

private:
    void ShowCaretPosition();

    TSqlEditor* editor_;
    QsciLexerSQL* lexer_;
    FindBar* finder_;
    QLabel* footer_;
};

} // namespace vostrel
