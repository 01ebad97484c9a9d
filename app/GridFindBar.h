// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Find in a result, over the top of its grid: the text in any column or in
// the current one, with regard to case or without, the rows that match gone
// through with Enter, F3 and Shift+F3 ("3 z 120"), and "Tylko pasujące" to
// show only them. The search is the model's, over the whole result, off the
// window's thread.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <optional>
#include <vector>

namespace vostrel {

class TDBGrid;
class TQueryModel;
struct RowSearch;

class TGridFindBar : public QFrame {
    Q_OBJECT
public:
    explicit TGridFindBar(TDBGrid* grid);

    // Shows the bar with the search field focused.
    void Open();
    // Hides the bar and gives the grid its focus back; the rows shown stay.
    void Close();
    // Goes to the next (previous) matching row from the current one,
    // wrapping at the end; false when none matches.
    bool Find(bool forward);
    // Keeps the bar at the grid's top right corner.
    void Place();
    // The grid's rows were made anew: the matches are another's, and a new
    // result (in the engine's order, every row) is shown unfiltered.
    void RowsReset();

    QLineEdit* FindEdit;
    QCheckBox* MatchCase;
    QCheckBox* CurrentColumn;
    QCheckBox* OnlyMatching;
    QLabel* Count;
    QPushButton* NextButton;
    QPushButton* PreviousButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TQueryModel* Model() const;
    RowSearch Search() const;
    // Searches again unless the matches are of the rows shown now.
    bool Matches();
    // "Tylko pasujące" applied to the model as the bar says.
    void ApplyFilter();
    void Forget();
    void ShowCount(std::optional<std::size_t> at);

    TDBGrid* grid_;
    // The rows shown that match, while they are those of the rows shown.
    std::optional<std::vector<std::uint32_t>> matches_;
};

} // namespace vostrel
