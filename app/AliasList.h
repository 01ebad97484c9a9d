// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drop-down of the Alias field: the data sources the driver manager
// knows, each with its description, filtered by what is typed. The field
// stays a plain edit: what is typed is what the Connect command passes; the
// list only offers names. It is read anew each time it opens, so a data
// source added meanwhile is there without a restart, and typing filters
// that reading in memory.
#include "workbench/datasources/DataSources.h"

#include <QCompleter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QStandardItemModel>

#include <functional>
#include <vector>

namespace vostrel {

class TAliasList : public QObject {
    Q_OBJECT
public:
    using Source = std::function<std::vector<DataSourceName>()>;
    // The list belongs to edit; source gives the data sources (the driver manager's by default).
    explicit TAliasList(QLineEdit* edit, Source source = ListDataSources);

    // The completer that shows the list, made the first time it is wanted.
    QCompleter* Completer();
    // Opens the whole list (the arrow in the field, Alt+Down or F4).
    void ShowAll();

    // The smallest width of the list: the field itself is narrow.
    static constexpr int kMinPopupWidth = 380;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press outside the open list closes it and is handed to the widget
    // under it, with the keyboard, as if the list had not been open; true
    // when the press was outside.
    bool PressOutside(const QMouseEvent& press);
    void Reload();
    // Opens the list for prefix; reread: the data sources are read even
    // when this opening has read them already.
    void Open(const QString& prefix, bool reread);

    QLineEdit* edit_;
    Source source_;
    QStandardItemModel* model_;
    QCompleter* completer_ = nullptr;
    // The model holds the reading of this opening of the list.
    bool read_ = false;
    // The list is being hidden because nothing matches what is typed.
    bool filteredOut_ = false;
};

} // namespace vostrel
