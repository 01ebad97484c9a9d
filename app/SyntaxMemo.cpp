// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SyntaxMemo.h"

#include "app/Colours.h"
#include "app/Controls.h"
#include "app/FindBar.h"
#include "app/QtText.h"
#include "workbench/catalogue/Completion.h"
#include "workbench/sqltext/StatementAtCaret.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexersql.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace vostrel {

namespace {

// Comments: navy italics.
constexpr int kCommentStyles[] = {QsciLexerSQL::Comment,           QsciLexerSQL::CommentLine,
                                  QsciLexerSQL::CommentDoc,        QsciLexerSQL::CommentLineHash,
                                  QsciLexerSQL::CommentDocKeyword, QsciLexerSQL::CommentDocKeywordError,
                                  QsciLexerSQL::PlusComment};

int KeyCode(const QKeySequence& sequence) { return sequence.isEmpty() ? 0 : sequence[0].toCombined(); }

} // namespace

void ColourLexer(QsciLexer* lexer, std::span<const int> navy)
{
    const QPalette palette = QApplication::palette();
    const QFont text = PointSized(CodeFont());
    lexer->setDefaultFont(text);
    lexer->setDefaultColor(palette.color(QPalette::WindowText));
    lexer->setDefaultPaper(palette.color(QPalette::Base));
    lexer->setFont(text, -1);
    lexer->setColor(palette.color(QPalette::WindowText), -1);
    lexer->setPaper(palette.color(QPalette::Base), -1);
    for (int style : navy)
        lexer->setColor(NavyOn(palette.color(QPalette::Base)), style);
}

TSqlEditor::TSqlEditor(QWidget* parent) : QsciScintilla(parent) {}

void TSqlEditor::ReserveKeys(const QList<QKeySequence>& keys)
{
    for (const QKeySequence& key : keys) {
        const int code = KeyCode(key);
        if (code == 0)
            continue;
        reserved_.append(code);
        for (QsciCommand* command : standardCommands()->commands()) {
            if (command->key() == code)
                command->setKey(0);
            if (command->alternateKey() == code)
                command->setAlternateKey(0);
        }
    }
}

TFindBar* TSyntaxMemo::Finder()
{
    if (!finder_) {
        finder_ = new TFindBar(editor_, this);
        static_cast<QBoxLayout*>(layout())->insertWidget(1, finder_);
    }
    return finder_;
}

bool TSqlEditor::IsReserved(int keyWithModifiers) const { return reserved_.contains(keyWithModifiers); }

void TSqlEditor::contextMenuEvent(QContextMenuEvent* event)
{
    if (menuActions_.isEmpty()) {
        QsciScintilla::contextMenuEvent(event);
        return;
    }
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (!menu)
        menu = std::make_unique<QMenu>();
    menu->addSeparator();
    menu->addActions(menuActions_);
    menu->exec(event->globalPos());
}

bool TSqlEditor::event(QEvent* event)
{
    // The editor claims the keys it has bindings for before shortcuts are
    // looked at; a reserved key is left to the window's command.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsReserved(key->keyCombination().toCombined())) {
            key->ignore();
            return true;
        }
    }
    return QsciScintilla::event(event);
}

TSyntaxMemo::TSyntaxMemo(QWidget* parent)
    : QFrame(parent), editor_(new TSqlEditor(this)), lexer_(new QsciLexerSQL(editor_)), footer_(new QLabel(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusProxy(editor_);

    const QPalette palette = QApplication::palette();
    const QFont text = PointSized(CodeFont());

    // Every style starts as plain text; then keywords, comments and strings.
    ColourLexer(lexer_, kCommentStyles);
    for (int style : {QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString})
        lexer_->setColor(NavyOn(palette.color(QPalette::Base)), style);
    editor_->setLexer(lexer_);
    // The bold and the italic font come once the editor is on the screen,
    // and so does the find bar, hidden until asked for:
    // the editor measures every font its styles name, and the empty editor
    // of the first frame shows neither (the family's styles share its line
    // height). Typing before then is styled all the same, and redrawn.
    AfterFirstPaint(editor_->viewport(), [this, text] {
        Finder();
        QFont bold(text);
        bold.setBold(true);
        lexer_->setFont(bold, QsciLexerSQL::Keyword);
        QFont italic(text);
        italic.setItalic(true);
        for (int style : kCommentStyles)
            lexer_->setFont(italic, style);
    });

    editor_->setFrameStyle(QFrame::NoFrame);
    editor_->setUtf8(true);
    editor_->setEolMode(QsciScintilla::EolUnix);
    editor_->setCaretForegroundColor(palette.color(QPalette::WindowText));
    editor_->setSelectionBackgroundColor(palette.color(QPalette::Highlight));
    editor_->setSelectionForegroundColor(palette.color(QPalette::HighlightedText));
    editor_->setAccessibleName(QStringLiteral("SQL"));
    // A horizontal scroll bar only once a line is wider than the editor.
    editor_->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    editor_->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    // Tracking only ever widens: once the text has shrunk (Ctrl+A and a
    // short line typed over a long one) the view would stay scrolled
    // sideways with the first letters hidden.
    connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & QsciScintillaBase::SC_UPDATE_CONTENT)
            FitWidth();
    });
    SetDialect(kGenericSql);

    // The gutter: line numbers on the face colour.
    editor_->setMarginType(0, QsciScintilla::NumberMargin);
    editor_->setMarginsFont(text);
    editor_->setMarginsBackgroundColor(palette.color(QPalette::Button));
    editor_->setMarginsForegroundColor(palette.color(QPalette::WindowText));
    editor_->setMarginWidth(0, QStringLiteral("00000"));
    editor_->setMarginWidth(1, 0);

    footer_->setFont(UiFont());
    footer_->setIndent(4);
    footer_->setFixedHeight(18);
    footer_->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor_, 1);
    layout->addWidget(footer_); // the find bar comes between them

    // Find's keys work in the editor and in the find bar alike; the editor
    // leaves them to these commands.
    const auto makeAction = [this](const char* name, const QKeySequence& key, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    acFind = makeAction("acFind", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Finder()->Open(false); });
    acReplace = makeAction("acReplace", QKeySequence(Qt::CTRL | Qt::Key_H), [this] { Finder()->Open(true); });
    // F3 with nothing to find yet opens the bar to ask what.
    acFindNext = makeAction("acFindNext", QKeySequence(Qt::Key_F3), [this] {
        if (Finder()->FindEdit->text().isEmpty())
            finder_->Open(false);
        else
            finder_->Find(true);
    });
    acFindPrevious = makeAction("acFindPrevious", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        if (Finder()->FindEdit->text().isEmpty())
            finder_->Open(false);
        else
            finder_->Find(false);
    });
    acComplete = makeAction("acComplete", QKeySequence(Qt::CTRL | Qt::Key_Space), [this] { ShowCompletion(true); });
    editor_->ReserveKeys({acComplete->shortcut(), acFind->shortcut(), acReplace->shortcut(), acFindNext->shortcut(),
                          acFindPrevious->shortcut()});

    connect(editor_, &QsciScintilla::cursorPositionChanged, this, [this] { ShowCaretPosition(); });
    connect(editor_, &QsciScintilla::textChanged, this, [this] { ShowCaretPosition(); });
    ShowCaretPosition();

    // The list filters itself as the user types on, and closes when nothing matches.
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, static_cast<long>('\n'));
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1L);
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETAUTOHIDE, 1L);
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETCHOOSESINGLE, 0L);
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 12L);
    connect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, [this](int character) { CharacterAdded(character); });
}

QString TSyntaxMemo::Text() const { return editor_->text(); }

void TSyntaxMemo::SetText(const QString& text) { editor_->setText(text); }

std::string TSyntaxMemo::StatementToRun() const
{
    if (editor_->hasSelectedText())
        return editor_->selectedText().toStdString();
    // The editor's positions count the bytes of its UTF-8 text.
    const std::string text = editor_->text().toStdString();
    const auto caret = static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const TextRange statement = StatementAt(text, caret, dialect_);
    return text.substr(statement.begin, statement.end - statement.begin);
}

void TSyntaxMemo::CharacterAdded(int character)
{
    if (!completer_)
        return;
    if (character == '.') {
        ShowCompletion(false);
        return;
    }
    const long position = editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long start = editor_->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, position, true);
    // Once open, the list follows the typing; a word typed out to its only
    // entry closes it, so that Return after "select" still breaks the line.
    if (editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE)) {
        if (OnlyEntryIs(editor_->text(static_cast<int>(start), static_cast<int>(position))))
            editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
        return;
    }
    // By itself from the third letter of a word on.
    if (position - start >= 3)
        ShowCompletion(false);
}

void TSyntaxMemo::ShowCompletion(bool explicitly)
{
    waitingAt_ = -1;
    if (!completer_)
        return;
    const std::string text = editor_->text().toStdString();
    const long position = editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const Completer::Offer offer = completer_->SyncAndOffer(text, static_cast<std::size_t>(position), dialect_);
    if (offer.waiting)
        waitingAt_ = position;
    if (offer.entries.empty() ||
        (!explicitly && offer.prefixLength < 3 && (position == 0 || text[position - 1] != '.')))
        return;
    if (!explicitly && offer.entries.size() == 1 && offer.entries.front().size() == offer.prefixLength &&
        QString::compare(ToQString(offer.entries.front()),
                         ToQString(text.substr(position - offer.prefixLength, offer.prefixLength)),
                         Qt::CaseInsensitive) == 0)
        return; // typed out already
    shown_.clear();
    std::string list;
    for (const std::string& entry : offer.entries) {
        if (!list.empty())
            list += '\n';
        list += entry;
        shown_ << ToQString(entry);
    }
    // The text's overload takes its number as uintptr_t: given that type, no
    // other overload competes (a const char* also converts to a QColor).
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, static_cast<std::uintptr_t>(offer.prefixLength),
                           list.c_str());
}

void TSyntaxMemo::CatalogueChanged()
{
    if (waitingAt_ >= 0 && waitingAt_ == editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS))
        ShowCompletion(true);
}

bool TSyntaxMemo::OnlyEntryIs(const QString& word) const
{
    int starting = 0;
    bool equal = false;
    for (const QString& entry : shown_) {
        if (entry.startsWith(word, Qt::CaseInsensitive)) {
            ++starting;
            equal = equal || entry.size() == word.size();
        }
    }
    return starting == 1 && equal;
}

QStringList TSyntaxMemo::CompletionList() const
{
    return editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE) ? shown_ : QStringList();
}

void TSyntaxMemo::SetDialect(const SqlDialect& dialect)
{
    dialect_ = dialect;
    // What Scintilla's SQL lexer can follow of the reading; it knows no
    // dollar quotes, E'...' texts or nested comments.
    lexer_->setBackslashEscapes(dialect.backslashEscapes);
    lexer_->setHashComments(dialect.hashComments);
    lexer_->setQuotedIdentifiers(dialect.backquoteNames);
    // The lexer reads its switches when it styles: the text is styled again.
    editor_->recolor();
}

void TSyntaxMemo::FitWidth()
{
    const long offset = editor_->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET);
    if (offset == 0)
        return;
    const long first = editor_->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long shown = editor_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const long lines = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    long widest = 0;
    for (long line = first; line < std::min(lines, first + shown + 1); ++line) {
        const long end = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        widest = std::max(widest, editor_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, end) + offset);
    }
    const long room = editor_->viewport()->width() - editor_->SendScintilla(QsciScintillaBase::SCI_GETMARGINRIGHT) -
                      editor_->SendScintilla(QsciScintillaBase::SCI_GETCARETWIDTH);
    if (widest >= room)
        return;
    editor_->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    editor_->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0);
}

void TSyntaxMemo::ShowCaretPosition()
{
    const long position = editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
    const long column = editor_->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, position);
    footer_->setText(QStringLiteral("%1: %2").arg(line + 1).arg(column + 1));
}

} // namespace vostrel
