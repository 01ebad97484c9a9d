// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FindBar.h"

#include <Qsci/qsciscintilla.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vostrel {

// Runs find and replace over a QsciScintilla editor from a bar that stays hidden until Open shows
// it, with or without the replace row. Buttons and Return keys lead to Find, ReplaceOne or
// ReplaceAll, and their searches start in FindFrom, which reads the option boxes and records where
// the match lies. ReplaceOne relies on that record to tell a match from a selection the user made,
// so code that moves or rewrites matches must keep it current or reset it.
TFindBar::TFindBar(QsciScintilla* editor, QWidget* parent)
    : QWidget(parent), FindEdit(new QLineEdit(this)), ReplaceEdit(new QLineEdit(this)),
      MatchCase(new QCheckBox(QStringLiteral("Wielkość liter"), this)),
      WholeWords(new QCheckBox(QStringLiteral("Całe wyrazy"), this)),
      RegularExpression(new QCheckBox(QStringLiteral("Wyrażenie regularne"), this)),
      NextButton(new QPushButton(QStringLiteral("Następny"), this)),
      PreviousButton(new QPushButton(QStringLiteral("Poprzedni"), this)),
      ReplaceButton(new QPushButton(QStringLiteral("Zamień"), this)),
      ReplaceAllButton(new QPushButton(QStringLiteral("Zamień wszystkie"), this)), editor_(editor),
      replaceRow_(new QWidget(this))
{
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setAccessibleName(QStringLiteral("Znajdź"));
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    ReplaceEdit->setAccessibleName(QStringLiteral("Zamień na"));
    // In a dialog an auto-default button is also pressed by Return, on top of the returnPressed
    // handlers connected below.
    for (QPushButton* button : {NextButton, PreviousButton, ReplaceButton, ReplaceAllButton})
        button->setAutoDefault(false);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("Znajdź:"), this));
    findRow->addWidget(FindEdit, 1);
    findRow->addWidget(NextButton);
    findRow->addWidget(PreviousButton);
    findRow->addWidget(MatchCase);
    findRow->addWidget(WholeWords);
    findRow->addWidget(RegularExpression);

    // The replace controls sit in a widget of their own, so Open can show or hide the row with one
    // call.
    auto* replaceLayout = new QHBoxLayout(replaceRow_);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(new QLabel(QStringLiteral("Zamień na:"), replaceRow_));
    replaceLayout->addWidget(ReplaceEdit, 1);
    replaceLayout->addWidget(ReplaceButton);
    replaceLayout->addWidget(ReplaceAllButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(findRow);
    layout->addWidget(replaceRow_);

    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { Find(true); });
    connect(NextButton, &QPushButton::clicked, this, [this] { Find(true); });
    connect(PreviousButton, &QPushButton::clicked, this, [this] { Find(false); });
    connect(ReplaceEdit, &QLineEdit::returnPressed, this, [this] { ReplaceOne(); });
    connect(ReplaceButton, &QPushButton::clicked, this, [this] { ReplaceOne(); });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    // Without this the bar would appear together with its parent.
    hide();
}

void TFindBar::Open(bool replacing)
{
    // A selection on one line is what the user wants to find.
    if (editor_->hasSelectedText() && !editor_->selectedText().contains(QLatin1Char('\n')))
        FindEdit->setText(editor_->selectedText());
    replaceRow_->setVisible(replacing);
    show();
    FindEdit->setFocus();
    // Typing then replaces the old search text at once.
    FindEdit->selectAll();
}

void TFindBar::Close()
{
    hide();
    editor_->setFocus();
}

bool TFindBar::FindFrom(int line, int index, bool forward, bool wrap, bool show)
{
    const bool found = editor_->findFirst(FindEdit->text(), RegularExpression->isChecked(), MatchCase->isChecked(),
                                          WholeWords->isChecked(), wrap, forward, line, index, show);
    // Both ends are kept as document positions, not line and index; -1 stands for no match.
    matchStart_ = found ? editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART) : -1;
    matchEnd_ = found ? editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) : -1;
    return found;
}

bool TFindBar::Find(bool forward)
{
    if (FindEdit->text().isEmpty())
        return false;
    // From the selection's end going forward, from its start going back:
    // otherwise going back would find the match just found again.
    int line = 0;
    int index = 0;
    if (editor_->hasSelectedText()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        editor_->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        line = forward ? lineTo : lineFrom;
        index = forward ? indexTo : indexFrom;
    } else {
        editor_->getCursorPosition(&line, &index);
    }
    return FindFrom(line, index, forward, true, true);
}

// Both ends must agree, so a selection the user has moved or extended is not taken for the match.
bool TFindBar::SelectionIsLastMatch() const
{
    return matchStart_ >= 0 && editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART) == matchStart_ &&
           editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) == matchEnd_;
}

// With no current match the first call just finds one, and the next call replaces it. The result
// tells whether another match was found, not whether text was replaced.
bool TFindBar::ReplaceOne()
{
    if (SelectionIsLastMatch())
        editor_->replace(ReplaceEdit->text());
    return Find(true);
}

int TFindBar::ReplaceAll()
{
    if (FindEdit->text().isEmpty())
        return 0;
    int count = 0;
    // One undo takes back the whole run; leaving the loop by break still reaches endUndoAction.
    editor_->beginUndoAction();
    // The search does not wrap: replacing "a" with "aa" would otherwise come round to its own
    // output without end.
    for (bool found = FindFrom(0, 0, true, false, false); found; found = editor_->findNext()) {
        // A match of no text (a regular expression such as "x*") would be found again forever.
        if (editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY))
            break;
        editor_->replace(ReplaceEdit->text());
        ++count;
    }
    editor_->endUndoAction();
    // FindFrom recorded just the first match, and the replacements have shifted the text since, so
    // ReplaceOne must search anew.
    matchStart_ = matchEnd_ = -1;
    return count;
}

void TFindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        // The event stays accepted, so Escape does not go on to close a surrounding dialog.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vostrel
