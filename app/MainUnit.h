// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the connection fields, the SQL editor, the result grid,
// the field listing and the history, and the three commands.
#include "app/PageControl.h"
#include "systools/Ticks.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"

#include <QAction>
#include <QFrame>
#include <QMainWindow>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

namespace vostrel {

class Catalogue;
class ResultExport;
class ResultPages;
class SqlFile;
class TAliasList;
class Completer;
class TEventLoopWaiter;
class SecretStore;
class PlanCommand;
class ChartCommand;
class StatementRunner;
class SelectionSums;
class TValuePane;
class StructureListing;
class TDBGrid;
class TLabeledEdit;
class TMemo;
class TNavigatorPane;
class TQueryModel;
class TSplitter;
class TSyntaxMemo;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The program's window: settings beside the executable, the password in
    // the system's secret store, the system's millisecond tick counter.
    explicit TMainForm(QWidget* parent = nullptr);
    // The same window with its settings file, secret store and tick counter
    // given (tests use a temporary file, a store of their own and a counter
    // they control). A null store leaves the settings alone.
    TMainForm(std::string settingsPath, std::unique_ptr<SecretStore> store, TickSource ticks = SystemTicks,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // The connection and the query; created with the window, closed with it.
    TDatabase DB;
    TQuery Q{DB};

    QFrame* Panel1;
    TLabeledEdit* AliasEdt;
    // The drop-down of AliasEdt: the driver manager's data sources.
    TAliasList* AliasList;
    TLabeledEdit* UserEdt;
    TLabeledEdit* PassEdt;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    // Opens and closes the pane "Obiekty" (acNavigator).
    QPushButton* Button4;
    TSyntaxMemo* SQLMmo;
    TSplitter* Splitter1;
    TPageControl* PageControl1;
    QWidget* TabSheet1;
    TDBGrid* DBGrid1;
    QWidget* Struktura;
    TMemo* StrukturaMmo;
    QWidget* Historia;
    TMemo* LogMmo;
    TQueryModel* DataSource1;
    QObject* ActionList1;
    QAction* acQuery;
    // Ctrl+Enter: the selection, or else the statement at the caret, through the Execute command.
    QAction* acQueryAtCaret;
    QAction* acConnect;
    QAction* acODBC;
    // Ctrl+Shift+O: opens and closes the pane "Obiekty", the database as a tree.
    QAction* acNavigator;
    // The pane, made when first asked for and else once the window has been
    // painted: it starts closed, and its two trees and filter field were a
    // millisecond of the start.
    TNavigatorPane* Navigator();
    // Between the pane and the editor with the pages; made with the pane.
    TSplitter* Splitter2 = nullptr;
    // The connection's catalogue: tables and columns for completion, read on the engine thread.
    std::unique_ptr<Catalogue> DBCatalogue;
    // "Zapisz jako…", offered by the grid's context menu.
    QAction* acSaveResult;
    QAction* acChart;
    QAction* acShowValue;
    // F5: the statements of the selection, or else of the whole text, one after another.
    QAction* acScript;
    // Ctrl+W: closes the result page shown, when it is one beside "Dane".
    QAction* acClosePage;
    // Ctrl+O, Ctrl+S, Ctrl+Shift+S: the editor's SQL in a file.
    QAction* acOpen;
    QAction* acSave;
    QAction* acSaveAs;
    // Ctrl+E and Ctrl+Shift+E: the plan of the selection, or else of the
    // statement at the caret, without running it and with running it.
    QAction* acPlan;
    QAction* acPlanWithExecution;
    // "Dane" and the result pages a script adds beside it.
    std::unique_ptr<ResultPages> Pages;
    // "Zapisz jako…" of the page shown.
    std::unique_ptr<ResultExport> Export;
    // The fields of the result page shown, in StrukturaMmo.
    std::unique_ptr<StructureListing> Structure;
    // How every command runs a statement into a result page.
    std::unique_ptr<StatementRunner> Runner;
    // The plan commands and the "Plan" page they show.
    std::unique_ptr<PlanCommand> Plans;
    // "Pokaż wykres" in the grid's menu and the "Wykres" page it shows.
    std::unique_ptr<ChartCommand> Charts;
    std::unique_ptr<SelectionSums> Sums;
    // Beside the grid it was opened at; gone before the pages' sheets. Made
    // when first asked for and else once the window has been painted: it
    // starts hidden, and its text, code and hex views held up the first frame.
    TValuePane* ValuePane();
    // The file the editor's text comes from, if any.
    std::unique_ptr<SqlFile> File;
    // Waits for the connection's engine thread with the event loop turning.
    TEventLoopWaiter* Waiter;

    // The client area at 96 dots per inch.
    static constexpr int kClientWidth = 947;
    static constexpr int kClientHeight = 519;

public Q_SLOTS:
    void acConnectExecute();
    void acQueryExecute();
    void acQueryAtCaretExecute();
    // Runs each statement as the Execute command runs one; the first failure
    // stops the script, and the history says how many ran.
    void acScriptExecute();
    void acClosePageExecute();
    void acOpenExecute();
    void acSaveExecute();
    void acSaveAsExecute();
    void acODBCExecute();
    void acPlanExecute();
    void acPlanWithExecutionExecute();
    // Asks for the file and its format, then writes the whole result there.
    void acSaveResultExecute();
    void acChartExecute();
    void acShowValueExecute();

    // Fills the password field from the system's store, where that has not
    // been done yet and nothing has set the field meanwhile. Done once the
    // window has first been painted, and before connecting.
    void ReadStoredPassword();
    bool PasswordPending() const { return passwordPending_; }

protected:
    // Closing during a run cancels the run; the window closes once it has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void FormCreate();
    void FormDestroy();
    void ShowErrorBox(std::string_view message);
    // A failed run, export or fetch: the error box and the history's failure line.
    void ReportFailure(std::string_view message);
    void FetchFailed(const QString& message);

    std::string settingsPath_;
    std::unique_ptr<SecretStore> store_;
    // The store could not be read at start: an empty password is not a wish to forget it.
    bool passwordUnread_ = false;
    // The store has not been asked yet, and the field holds no password of anybody's.
    bool passwordPending_ = false;
    TickSource ticks_;
    std::unique_ptr<Completer> completer_;
    TNavigatorPane* navigator_ = nullptr;
    std::unique_ptr<TValuePane> valuePane_;
};

} // namespace vostrel
