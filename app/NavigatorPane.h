// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Obiekty": the database as a tree at the left of the window. Nothing is
// read before the pane is first shown; then the top level is read, and every
// node the first time it is expanded, on the catalogue's own connection and
// thread, while the window goes on (the node says "Wczytywanie…", and a
// failure is the driver's message in the node, read again at the next
// expand). The filter field lists the tables and views of every schema whose
// names hold what is typed, from the names the catalogue read at connect for
// completion. A table, view or column goes into the editor as a statement of
// its engine names it.
#include "workbench/catalogue/Catalogue.h"
#include "workbench/catalogue/CatalogueTree.h"

#include <QLineEdit>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vostrel {

class TDatabase;

// The tree: drags of names, Enter, and the context menu key at the current item.
class TNavigatorTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TNavigatorTree(QWidget* parent);
    // What a dragged item carries as text.
    std::function<QString(QTreeWidgetItem*)> DragText;

Q_SIGNALS:
    void EnterPressed(QTreeWidgetItem* item);
    void MenuRequested(QTreeWidgetItem* item, const QPoint& globalPos);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class TNavigatorPane : public QWidget {
    Q_OBJECT
public:
    // Matches listed at most: past these, one line says how many more.
    static constexpr int kMaxListed = 200;
    // The roles of an item's data.
    enum Role { KindRole = Qt::UserRole + 1, IdRole, StateRole, NameRole, MatchRole };
    enum State { NotRead, Reading, Read, ReadFailed };
    // What a node is; its kind decides what expanding reads and what its menu holds.
    enum class Node {
        Message, // "Brak połączenia", "Wczytywanie…", a failure, "… i jeszcze N"
        Catalog,
        Schema,
        Table,
        View,
        SystemGroup,
        SystemTable,
        Column,
        IndexGroup,
        Index,
        ForeignKeyGroup,
        ForeignKey,
    };

    TNavigatorPane(TDatabase& db, Catalogue& catalogue, QWidget* parent);
    ~TNavigatorPane() override;

    QLineEdit* Filter;
    // The database; in its place while the filter holds text, the tables and views that match.
    TNavigatorTree* Tree;
    TNavigatorTree* Matches;

    // Called after every Connect: what an earlier connection gave goes, and
    // an open pane reads the new one's top level.
    void FollowConnection();
    // Shows or hides the pane; shown, it reads what it lacks, and the focus goes to the filter.
    void SetOpen(bool open);
    // "Odśwież": reads the node again (the whole tree for the tree's root).
    void Refresh(QTreeWidgetItem* item);
    // Lists the matches of the filter now (the filter field does as it is typed).
    void ApplyFilter(const QString& text);

    // Called when the catalogue's names have changed: a filter lists its matches again.
    void CatalogueChanged();
    // The name of a table, view or column as a statement writes it; empty for other nodes.
    QString SqlNameOf(QTreeWidgetItem* item) const;

    // Puts text at the editor's caret.
    std::function<void(const QString&)> Insert;
    // Runs a statement as the Execute command runs one.
    std::function<void(const QString&)> Run;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Reset();
    void ReadTopLevel();
    void Expanded(QTreeWidgetItem* item);
    void StartRead(QTreeWidgetItem* item);
    // Replaces an item's children by items, or by one message.
    void SetChildren(QTreeWidgetItem* item, QList<QTreeWidgetItem*> children);
    void ShowMessage(QTreeWidgetItem* item, const QString& message, bool failed);
    QTreeWidgetItem* MakeObject(const CatalogueObject& object);
    QList<QTreeWidgetItem*> MakeObjects(const std::vector<CatalogueObject>& objects);
    QTreeWidgetItem* NewItem(Node kind, const QString& text, const CatalogueObject* object, bool reads,
                             QString name = {});
    QTreeWidgetItem* Message(const QString& text);
    void Forget(QTreeWidgetItem* item);
    void Activate(QTreeWidgetItem* item);
    void ShowMenu(QTreeWidgetItem* item, const QPoint& globalPos);
    void InsertSelect(QTreeWidgetItem* item);
    CatalogueObject ObjectOf(QTreeWidgetItem* item) const;
    // Delivers an answer on the window's thread to the item it was asked for, if both are still there.
    template <class T>
    TreeDone<T> Answer(QTreeWidgetItem* item, std::function<void(QTreeWidgetItem*, T)> apply);
    void Failed(QTreeWidgetItem* item, const std::string& message);
    void ClearMatches();
    // Draws the characters a tree shows, offscreen, from quarter (0-3) of a pixel on.
    void WarmGlyphs(int quarter);

    TDatabase& db_;
    Catalogue& catalogue_;
    std::function<void(std::function<void()>)> deliver_;
    std::shared_ptr<TNavigatorPane*> self_;
    // The connection the tree shows (0: none yet).
    std::uint64_t serial_ = 0;
    bool shapeRead_ = false;
    bool glyphsWarmed_ = false;
    CatalogueShape shape_;
    // Every item that reads its children, by its id.
    std::map<std::uint64_t, QTreeWidgetItem*> items_;
    std::uint64_t nextId_ = 1;
    static constexpr std::uint64_t kRootId = 0;
    // The objects of the items, by id.
    std::map<std::uint64_t, CatalogueObject> objects_;
    // How many reads each item has started: an answer is for the last one only.
    std::map<std::uint64_t, std::uint64_t> reads_;
    // Items whose columns are read for "Wstaw SELECT".
    std::vector<std::uint64_t> selectWanted_;
    // The filter's matches so far, of the catalogue's list of that serial.
    std::uint64_t matchedTables_ = ~std::uint64_t(0);
    std::string lastFilter_;
    std::vector<Catalogue::Found> matches_;
};

} // namespace vostrel
