#pragma once
// The SQL editor: a QScintilla editor with the SQL lexer, a gutter with line
// numbers and a footer with the caret's line and column.
#include <Qsci/qsciscintilla.h>

#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QList>

class QsciLexerSQL;

namespace vostrel {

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

    // The whole text, lines separated by line feeds.
    QString Text() const;
    void SetText(const QString& text);

private:
    void ShowCaretPosition();

    TSqlEditor* editor_;
    QsciLexerSQL* lexer_;
    QLabel* footer_;
};

} // namespace vostrel
