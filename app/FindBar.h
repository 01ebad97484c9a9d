// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Find and replace under the SQL editor: a search field with match case,
// whole words and regular expressions, and a replace row that Ctrl+H shows.
// The searching is the editor component's own (findFirst, replace).
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QsciScintilla;

namespace vostrel {

class TFindBar : public QWidget {
    Q_OBJECT
public:
    TFindBar(QsciScintilla* editor, QWidget* parent);

    // Shows the bar with the search field focused; the replace row only with replacing.
    void Open(bool replacing);
    // Hides the bar and gives the editor its focus back.
    void Close();

    // The next (or previous) match of the search field's text after (before)
    // the selection, wrapping at the end; false when there is none.
    bool Find(bool forward);
    // Replaces the match Find selected and goes on to the next one; without
    // such a match only finds.
    bool ReplaceOne();
    // Replaces every match in the text as one undo step; how many.
    int ReplaceAll();

    QLineEdit* FindEdit;
    QLineEdit* ReplaceEdit;
    QCheckBox* MatchCase;
    QCheckBox* WholeWords;
    QCheckBox* RegularExpression;
    QPushButton* NextButton;
    QPushButton* PreviousButton;
    QPushButton* ReplaceButton;
    QPushButton* ReplaceAllButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FindFrom(int line, int index, bool forward, bool wrap, bool show);
    bool SelectionIsLastMatch() const;

    QsciScintilla* editor_;
    QWidget* replaceRow_;
    // Where the last match was, as the editor's selection; replacing needs the selection to be it.
    long matchStart_ = -1;
    long matchEnd_ = -1;
};

} // namespace vostrel
