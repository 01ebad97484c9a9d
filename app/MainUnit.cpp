// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainUnit.h"

#include "app/AliasList.h"
#include "app/Application.h"
#include "app/ChartCommand.h"
#include "app/Controls.h"
#include "app/DataSourceWindow.h"
#include "app/EventLoopWaiter.h"
#include "app/NavigatorPane.h"
#include "app/PageControl.h"
#include "app/PlanCommand.h"
#include "app/QtText.h"
#include "app/QueryGrid.h"
#include "app/ResultExport.h"
#include "app/ResultPages.h"
#include "app/SelectionSums.h"
#include "app/SqlFile.h"
#include "app/StatementRun.h"
#include "app/StructureListing.h"
#include "app/SyntaxMemo.h"
#include "app/ValuePane.h"
#include "settings/Settings.h"
#include "systools/OdbcAdministrator.h"
#include "workbench/catalogue/Catalogue.h"
#include "workbench/catalogue/Completion.h"
#include "workbench/texts/Texts.h"

#include "settings/SecretStore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QVBoxLayout>

namespace vostrel {

namespace {

// A page of PageControl1 that its one control fills.
QWidget* AddPage(TPageControl* pages, const QString& name, const QString& caption, QWidget* content)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    content->setAccessibleName(caption);
    pages->addTab(page, caption);
    return page;
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : TMainForm(ProgramSettingsFilePath(QCoreApplication::applicationFilePath().toStdString()), MakeSystemSecretStore(),
                SystemTicks, parent)
{}

TMainForm::TMainForm(std::string settingsPath, std::unique_ptr<SecretStore> store, TickSource ticks, QWidget* parent)
    : QMainWindow(parent), settingsPath_(std::move(settingsPath)), store_(std::move(store)), ticks_(std::move(ticks))
{
    CreateComponents();
    RunGuarded([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    RunGuarded([this] { FormDestroy(); });
    File.reset();
    Runner.reset();
    Structure.reset();
    // Every view of the result pages goes before the pages it is registered with.
    Charts.reset();
    Sums.reset();
    valuePane_.reset();
    Pages.reset();
    SQLMmo->SetCompleter(nullptr);
    DB.SetWaiter(nullptr);
    // The grid lets go of the query before the query and the connection go.
    DBGrid1->setModel(nullptr);
    delete DataSource1;
}

void TMainForm::CreateComponents()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vostrel"));
    setFont(UiFont());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    resize(kClientWidth, kClientHeight);

    Waiter = new TEventLoopWaiter(this);
    Waiter->setObjectName(QStringLiteral("Waiter"));
    DB.SetWaiter(Waiter);
    Q.SetTickSource(ticks_);

    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    const auto makeAction = [this](const char* name, const QString& caption, void (TMainForm::*handler)()) {
        auto* action = new QAction(caption, ActionList1);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, handler] {
            // One run at a time: nothing starts while the engine works.
            if (!Waiter->Busy())
                RunGuarded([this, handler] { (this->*handler)(); });
        });
        return action;
    };
    acQuery = makeAction("acQuery", QStringLiteral("Wykonaj"), &TMainForm::acQueryExecute);
    acQuery->setShortcut(QKeySequence(Qt::Key_F9));
    acQueryAtCaret = makeAction("acQueryAtCaret", QStringLiteral("Wykonaj zapytanie przy kursorze"),
                                &TMainForm::acQueryAtCaretExecute);
    acQueryAtCaret->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return),
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))});
    acConnect = makeAction("acConnect", QStringLiteral("Połącz"), &TMainForm::acConnectExecute);
    acODBC = makeAction("acODBC", QStringLiteral("ODBC"), &TMainForm::acODBCExecute);
    acSaveResult = makeAction("acSaveResult", QStringLiteral("Zapisz jako…"), &TMainForm::acSaveResultExecute);
    acChart = makeAction("acChart", QStringLiteral("Pokaż wykres"), &TMainForm::acChartExecute);
    acShowValue = makeAction("acShowValue", QStringLiteral("Pokaż wartość"), &TMainForm::acShowValueExecute);
    acScript = makeAction("acScript", QStringLiteral("Wykonaj skrypt"), &TMainForm::acScriptExecute);
    acScript->setShortcut(QKeySequence(Qt::Key_F5));
    acClosePage = makeAction("acClosePage", QStringLiteral("Zamknij stronę wyników"), &TMainForm::acClosePageExecute);
    acClosePage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    acOpen = makeAction("acOpen", QStringLiteral("Otwórz…"), &TMainForm::acOpenExecute);
    acOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    acSave = makeAction("acSave", QStringLiteral("Zapisz"), &TMainForm::acSaveExecute);
    acSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    acSaveAs = makeAction("acSaveAs", QStringLiteral("Zapisz jako…"), &TMainForm::acSaveAsExecute);
    acSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    acNavigator = new QAction(QStringLiteral("Obiekty"), ActionList1);
    acNavigator->setObjectName(QStringLiteral("acNavigator"));
    acNavigator->setCheckable(true);
    acNavigator->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    acNavigator->setShortcutContext(Qt::WindowShortcut);
    addAction(acNavigator);

    acPlan = makeAction("acPlan", QStringLiteral("Pokaż plan"), &TMainForm::acPlanExecute);
    acPlan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    acPlan->setToolTip(QStringLiteral("Plan instrukcji bez jej wykonania (Ctrl+E)"));
    acPlanWithExecution = makeAction("acPlanWithExecution", QStringLiteral("Pokaż plan z wykonaniem"),
                                     &TMainForm::acPlanWithExecutionExecute);
    acPlanWithExecution->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // It runs the statement: the caption says so, and the tip says what for.
    acPlanWithExecution->setToolTip(
        QStringLiteral("Wykonuje instrukcję i pokazuje, co naprawdę zaszło (Ctrl+Shift+E)"));

    // The client area: no menu, tool or status bar around it.
    auto* client = new QWidget(this);
    setCentralWidget(client);

    // Created in tab order: the editor, the panel's controls, the pages.
    SQLMmo = new TSyntaxMemo(client);
    SQLMmo->setObjectName(QStringLiteral("SQLMmo"));
    SQLMmo->setFixedHeight(200);
    // The engine thread's answers are queued to this thread, to a receiver that outlives the window; the catalogue
    // drops answers that come after it has gone.
    DBCatalogue = std::make_unique<Catalogue>(DB, ApplicationThreadDelivery());
    completer_ = std::make_unique<Completer>(*DBCatalogue);
    DBCatalogue->Changed = [this] {
        SQLMmo->CatalogueChanged();
        // A pane not yet made lists the names it finds when it is.
        if (navigator_)
            navigator_->CatalogueChanged();
    };
    SQLMmo->SetCompleter(completer_.get());
    SQLMmo->Editor()->ReserveKeys(
        QList<QKeySequence>{acQuery->shortcut(), acScript->shortcut(), acClosePage->shortcut(), acOpen->shortcut(),
                            acSave->shortcut(), acSaveAs->shortcut()} +
        acQueryAtCaret->shortcuts() +
        QList<QKeySequence>{acPlan->shortcut(), acPlanWithExecution->shortcut(), acNavigator->shortcut()});
    SQLMmo->Editor()->AddMenuActions({acPlan, acPlanWithExecution});

    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(57);

    const auto makeEdit = [this](const char* name, const QString& caption, int left) {
        auto* edit = new TLabeledEdit(caption, Panel1);
        edit->setObjectName(QString::fromLatin1(name));
        edit->Place(left, 24, 121, 21);
        return edit;
    };
    AliasEdt = makeEdit("AliasEdt", QStringLiteral("Alias"), 8);
    UserEdt = makeEdit("UserEdt", QStringLiteral("Użytkownik"), 135);
    AliasList = new TAliasList(AliasEdt);
    PassEdt = makeEdit("PassEdt", QStringLiteral("Hasło"), 262);
    MaskCharacters(PassEdt, QLatin1Char('*'));

    const auto makeButton = [this](const char* name, QAction* action, int left) {
        auto* button = new QPushButton(Panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, 24, 75, 21);
        button->setAutoDefault(false);
        BindToAction(button, action);
        return button;
    };
    Button1 = makeButton("Button1", acConnect, 389);
    Button2 = makeButton("Button2", acQuery, 470);
    Button3 = makeButton("Button3", acODBC, 551);
    Button4 = makeButton("Button4", acNavigator, 632);
    Button4->setCheckable(true);
    Button4->setToolTip(QStringLiteral("Obiekty bazy danych (Ctrl+Shift+O)"));

    Splitter1 = new TSplitter(SQLMmo, client);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));

    PageControl1 = new TPageControl(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    DBGrid1 = new TDBGrid(nullptr);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DataSource1 = new TQueryModel(Q, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->SetMenuActions({acSaveResult, acShowValue, acChart});
    connect(DataSource1, &QAbstractItemModel::modelReset, DBGrid1, &TDBGrid::FitColumns);
    connect(DataSource1, &TQueryModel::FetchFailed, this, &TMainForm::FetchFailed);
    TabSheet1 = AddPage(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Dane"), DBGrid1);

    StrukturaMmo = new TMemo(nullptr);
    StrukturaMmo->setObjectName(QStringLiteral("StrukturaMmo"));
    Struktura = AddPage(PageControl1, QStringLiteral("Struktura"), QStringLiteral("Struktura"), StrukturaMmo);

    LogMmo = new TMemo(nullptr);
    LogMmo->setObjectName(QStringLiteral("LogMmo"));
    Historia = AddPage(PageControl1, QStringLiteral("Historia"), QStringLiteral("Historia"), LogMmo);
    PageControl1->setCurrentWidget(TabSheet1);
    Pages = std::make_unique<ResultPages>(PageControl1, DB, TabSheet1, ResultPages::Page{&Q, DataSource1, DBGrid1},
                                          QList<QAction*>{acSaveResult, acShowValue, acChart});
    Structure = std::make_unique<StructureListing>(*Pages, *StrukturaMmo);
    Runner = std::make_unique<StatementRunner>(
        DB, *Pages, *LogMmo, ticks_, [this] { acConnect->trigger(); },
        [this](std::string_view message) { ShowErrorBox(message); });
    Plans = std::make_unique<PlanCommand>(DB, *Runner, PageControl1);
    Charts = std::make_unique<ChartCommand>(*Pages, PageControl1);
    Sums = std::make_unique<SelectionSums>(*Pages);
    connect(Pages.get(), &ResultPages::FetchFailed, this, &TMainForm::FetchFailed);
    Export = std::make_unique<ResultExport>(this, *Pages, *LogMmo,
                                            [this](std::string_view message) { ReportFailure(message); });
    File = std::make_unique<SqlFile>(*this);

    connect(acNavigator, &QAction::toggled, this, [this](bool open) {
        TNavigatorPane* pane = Navigator();
        Button4->setChecked(open);
        Splitter2->setVisible(open);
        pane->SetOpen(open);
    });

    // Columns 0 and 1 hold the pane and its bar once they are made.
    auto* layout = new QGridLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1, 0, 0, 1, 3);
    layout->addWidget(SQLMmo, 1, 2);
    layout->addWidget(Splitter1, 2, 2);
    layout->addWidget(PageControl1, 3, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(2, 1);

    setTabOrder(SQLMmo->Editor(), AliasEdt);
    setTabOrder(AliasEdt, UserEdt);
    setTabOrder(UserEdt, PassEdt);
    setTabOrder(PassEdt, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, PageControl1);
    SQLMmo->Editor()->setFocus();
    DBGrid1->FitColumns();
    AfterFirstPaint(this, [this] {
        Navigator();
        ValuePane();
    });
}

TValuePane* TMainForm::ValuePane()
{
    if (!valuePane_)
        valuePane_ = std::make_unique<TValuePane>(*Pages, [this](std::string_view message) { ShowErrorBox(message); });
    return valuePane_.get();
}

TNavigatorPane* TMainForm::Navigator()
{
    if (navigator_)
        return navigator_;
    // The pane at the left, beside the editor and the pages; closed, it and
    // its bar take no room, and the window is laid out as it always was.
    QWidget* client = centralWidget();
    navigator_ = new TNavigatorPane(DB, *DBCatalogue, client);
    Splitter2 = new TSplitter(navigator_, client, Qt::Horizontal);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setVisible(false);
    navigator_->Insert = [this](const QString& text) { SQLMmo->Editor()->replaceSelectedText(text); };
    navigator_->Run = [this](const QString& statement) {
        if (!Waiter->Busy())
            RunGuarded([this, statement] { Runner->Run(statement.toStdString()); });
    };
    auto* layout = static_cast<QGridLayout*>(client->layout());
    layout->addWidget(navigator_, 1, 0, 3, 1);
    layout->addWidget(Splitter2, 1, 1, 3, 1);
    setTabOrder(Button4, navigator_->Filter);
    setTabOrder(navigator_->Filter, navigator_->Tree);
    setTabOrder(navigator_->Tree, navigator_->Matches);
    setTabOrder(navigator_->Matches, PageControl1);
    return navigator_;
}

void TMainForm::FormCreate()
{
    if (!store_)
        return;
    const ConnectionFields fields = LoadSettingsFile(settingsPath_);
    AliasEdt->setText(ToQString(fields.alias));
    UserEdt->setText(ToQString(fields.user));
    // The store may take a while to answer (a D-Bus round trip, a keyring
    // that has to start): it is asked once the window has been painted.
    // Whatever sets the field first decides the password.
    passwordPending_ = true;
    connect(PassEdt, &QLineEdit::textChanged, this, [this] { passwordPending_ = false; });
    AfterFirstPaint(this, [this] { RunGuarded([this] { ReadStoredPassword(); }); });
}

void TMainForm::ReadStoredPassword()
{
    if (!passwordPending_)
        return;
    ConnectionFields fields;
    LoadPassword(settingsPath_, *store_, fields);
    // Typed while the store was answering: the typing wins.
    if (!passwordPending_)
        return;
    passwordPending_ = false;
    passwordUnread_ = fields.passwordUnread;
    PassEdt->setText(ToQString(fields.password));
}

void TMainForm::FormDestroy()
{
    if (!store_)
        return;
    // Closed before the store was asked: the password is unknown, not empty,
    // and the store keeps what it holds.
    SaveSettings(settingsPath_,
                 ConnectionFields{AliasEdt->text().toStdString(), UserEdt->text().toStdString(),
                                  PassEdt->text().toStdString(), passwordUnread_ || passwordPending_},
                 *store_);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (Waiter->Busy()) {
        Waiter->RequestClose();
        event->ignore();
        return;
    }
    // Unsaved changes to a file: saved, dropped, or the window stays.
    if (!Waiter->CloseRequested() && !File->MayLeave(false)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainForm::ShowErrorBox(std::string_view message)
{
    // A window on its way out has nobody to close the box.
    if (Waiter->CloseRequested())
        return;
    Waiter->HideIdleProgress();
    vostrel::ShowErrorBox(this, message);
}

void TMainForm::ReportFailure(std::string_view message) { Runner->ReportFailure(message); }

void TMainForm::acConnectExecute()
{
    try {
        ReadStoredPassword();
        ConnectAs(DB, AliasEdt->text().toStdString(), UserEdt->text().toStdString(), PassEdt->text().toStdString());
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
    SQLMmo->SetDialect(DB.Dialect());
    DBCatalogue->Sync();
    if (navigator_)
        navigator_->FollowConnection();
}

void TMainForm::acQueryExecute() { Runner->Run(SQLMmo->Text().toStdString()); }

void TMainForm::acQueryAtCaretExecute()
{
    // Where the editor holds no statement there is nothing to run. The
    // statement is read as the engine reads it: connected first.
    if (TrimControl(SQLMmo->StatementToRun()).empty() || !Runner->EnsureConnected())
        return;
    const std::string statement = SQLMmo->StatementToRun();
    if (!TrimControl(statement).empty())
        Runner->Run(statement);
}

void TMainForm::acPlanExecute()
{
    const std::string statement = SQLMmo->StatementToRun();
    if (!TrimControl(statement).empty())
        Plans->Explain(statement, false);
}

void TMainForm::acPlanWithExecutionExecute()
{
    const std::string statement = SQLMmo->StatementToRun();
    if (!TrimControl(statement).empty())
        Plans->Explain(statement, true);
}

void TMainForm::acClosePageExecute() { Pages->CloseShown(); }

void TMainForm::acODBCExecute()
{
    // No owner window: Qt has no hidden application window, and the
    // administrator must not be owned by this one. Its one error ("Invalid
    // handle") goes to the top-level handler.
    if (vostrel::LaunchOdbcAdministrator(nullptr))
        return;
#ifndef _WIN32
    // No administrator program installed: the window of our own.
    try {
        OpenDataSourceWindow(this);
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
#endif
}

void TMainForm::acSaveResultExecute() { Export->SaveAs(); }

void TMainForm::acChartExecute() { Charts->Show(); }
void TMainForm::acShowValueExecute() { ValuePane()->Open(); }

void TMainForm::FetchFailed(const QString& message)
{
    // Rows that the engine could not deliver after a good open: reported like
    // a failed run, while the rows fetched before stay in the grid.
    ReportFailure(message.toStdString());
}

} // namespace vostrel
