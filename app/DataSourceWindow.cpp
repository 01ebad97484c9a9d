// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataSourceWindow.h"

#ifndef _WIN32
#include "app/Application.h"
#include "app/Controls.h"
#include "app/EventLoopWaiter.h"
#include "app/QtText.h"
#include "systools/Exception.h"
#include "systools/OdbcAdministrator.h"
#include "workbench/texts/Texts.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vostrel {

namespace {

// Lets the user list, add, edit, copy and remove ODBC data sources in two dialogs; all of it is
// compiled only where _WIN32 is not defined. The list window reads the sources through registry_
// and opens one editor at a time on a set of key and value entries. The editor splits those
// entries into fields for the chosen driver's family, composes them back on OK and hands them to
// the Save callback the window gave it. A successful save makes the window read the list again and
// select the saved name. Errors are shown in a box over the dialog concerned, and a failed save
// leaves the editor open.
std::string Utf8(const QString& text) { return text.toStdString(); }

QString KindText(bool system) { return system ? QStringLiteral("systemowe") : QStringLiteral("użytkownika"); }

} // namespace

// The steps run in a fixed order: the widgets are made, then filled, then connected. Connected
// earlier, choosing the stored driver in ShowOptions would run the driver handler, which could
// tick the streaming box before the stored value is shown.
TDataSourceEditor::TDataSourceEditor(const std::vector<DriverInfo>& drivers, const IniEntries& options,
                                     const QString& name, QWidget* parent)
    : QDialog(parent), drivers_(drivers), waiter_(new TEventLoopWaiter(this)), db_(std::make_unique<TDatabase>())
{
    setObjectName(QStringLiteral("DataSourceEditor"));
    setWindowTitle(QStringLiteral("Źródło danych ODBC"));
    setFont(UiFont());
    db_->SetWaiter(waiter_);

    QFormLayout* form = CreateDriverFields(name);
    QGroupBox* othersBox = CreateOtherOptions();
    QGroupBox* loginBox = CreateLogin();
    CreateButtons();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The stretch of 1 gives the table of other options all the spare height when the dialog
    // grows.
    layout->addWidget(othersBox, 1);
    layout->addWidget(loginBox);
    layout->addWidget(Buttons);
    resize(520, 560);

    ShowOptions(options);
    ConnectControls();
}

QFormLayout* TDataSourceEditor::CreateDriverFields(const QString& name)
{
    auto* form = new QFormLayout;
    NameEdt = new QLineEdit(name, this);
    NameEdt->setObjectName(QStringLiteral("NameEdt"));
    form->addRow(QStringLiteral("&Nazwa"), NameEdt);
    DescriptionEdt = new QLineEdit(this);
    DescriptionEdt->setObjectName(QStringLiteral("DescriptionEdt"));
    form->addRow(QStringLiteral("&Opis"), DescriptionEdt);
    DriverCmb = new QComboBox(this);
    DriverCmb->setObjectName(QStringLiteral("DriverCmb"));
    // Each item holds the driver's name as its text and its library as its data; Family() needs
    // both to tell the family.
    for (const DriverInfo& d : drivers_)
        DriverCmb->addItem(ToQString(d.name), ToQString(d.library));
    form->addRow(QStringLiteral("&Sterownik"), DriverCmb);

    // This label and the two below are kept as members, since ShowFamily hides them along with
    // their edits. A label passed to addRow as a widget gets no buddy by itself, so each is set by
    // hand for its shortcut key to work.
    ServerLbl = new QLabel(QStringLiteral("Se&rwer"), this);
    ServerEdt = new QLineEdit(this);
    ServerEdt->setObjectName(QStringLiteral("ServerEdt"));
    ServerLbl->setBuddy(ServerEdt);
    form->addRow(ServerLbl, ServerEdt);
    PortLbl = new QLabel(QStringLiteral("&Port"), this);
    PortEdt = new QLineEdit(this);
    PortEdt->setObjectName(QStringLiteral("PortEdt"));
    PortLbl->setBuddy(PortEdt);
    form->addRow(PortLbl, PortEdt);
    DatabaseLbl = new QLabel(QStringLiteral("&Baza danych"), this);
    DatabaseEdt = new QLineEdit(this);
    DatabaseEdt->setObjectName(QStringLiteral("DatabaseEdt"));
    DatabaseLbl->setBuddy(DatabaseEdt);
    BrowseBtn = new QPushButton(QStringLiteral("…"), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->setAccessibleName(QStringLiteral("Wybierz plik bazy danych"));
    BrowseBtn->setFixedWidth(32);
    auto* databaseRow = new QHBoxLayout;
    databaseRow->addWidget(DatabaseEdt, 1);
    databaseRow->addWidget(BrowseBtn);
    form->addRow(DatabaseLbl, databaseRow);
    // The box has no caption yet: ShowFamily sets the one that belongs to the driver's family.
    StreamingChk = new QCheckBox(this);
    StreamingChk->setObjectName(QStringLiteral("StreamingChk"));
    form->addRow(QString(), StreamingChk);
    return form;
}

QGroupBox* TDataSourceEditor::CreateOtherOptions()
{
    auto* othersBox = new QGroupBox(QStringLiteral("Inne opcje"), this);
    // Column 0 is the key and column 1 the value; FillOthers writes them and Fields reads them by
    // these numbers.
    OptionsTbl = new QTableWidget(0, 2, othersBox);
    OptionsTbl->setObjectName(QStringLiteral("OptionsTbl"));
    OptionsTbl->setHorizontalHeaderLabels({QStringLiteral("Opcja"), QStringLiteral("Wartość")});
    OptionsTbl->horizontalHeader()->setStretchLastSection(true);
    OptionsTbl->verticalHeader()->hide();
    AddOptionBtn = new QPushButton(QStringLiteral("Dodaj opcję"), othersBox);
    AddOptionBtn->setObjectName(QStringLiteral("AddOptionBtn"));
    RemoveOptionBtn = new QPushButton(QStringLiteral("Usuń opcję"), othersBox);
    RemoveOptionBtn->setObjectName(QStringLiteral("RemoveOptionBtn"));
    auto* othersButtons = new QHBoxLayout;
    othersButtons->addWidget(AddOptionBtn);
    othersButtons->addWidget(RemoveOptionBtn);
    othersButtons->addStretch(1);
    auto* othersLayout = new QVBoxLayout(othersBox);
    othersLayout->addWidget(OptionsTbl);
    othersLayout->addLayout(othersButtons);
    return othersBox;
}

QGroupBox* TDataSourceEditor::CreateLogin()
{
    auto* loginBox = new QGroupBox(QStringLiteral("Logowanie"), this);
    auto* loginForm = new QFormLayout(loginBox);
    UserEdt = new QLineEdit(loginBox);
    UserEdt->setObjectName(QStringLiteral("UserEdt"));
    loginForm->addRow(QStringLiteral("&Użytkownik"), UserEdt);
    PassEdt = new QLineEdit(loginBox);
    PassEdt->setObjectName(QStringLiteral("PassEdt"));
    // This also switches the edit to password mode, so no separate setEchoMode call is needed.
    MaskCharacters(PassEdt, QLatin1Char('*'));
    loginForm->addRow(QStringLiteral("&Hasło"), PassEdt);
    StoreCredentialsChk = new QCheckBox(QStringLiteral("&Zapisz użytkownika i hasło w pliku odbc.ini"), loginBox);
    StoreCredentialsChk->setObjectName(QStringLiteral("StoreCredentialsChk"));
    loginForm->addRow(QString(), StoreCredentialsChk);
    PlainTextWarningLbl = new QLabel(QStringLiteral("Uwaga: odbc.ini jest zwykłym plikiem tekstowym; hasło zapisane w "
                                                    "nim przeczyta każdy, kto może czytać ten plik."),
                                     loginBox);
    PlainTextWarningLbl->setObjectName(QStringLiteral("PlainTextWarningLbl"));
    PlainTextWarningLbl->setWordWrap(true);
    PlainTextWarningLbl->setVisible(false);
    loginForm->addRow(QString(), PlainTextWarningLbl);
    return loginBox;
}

void TDataSourceEditor::CreateButtons()
{
    TestBtn = new QPushButton(QStringLiteral("&Test"), this);
    TestBtn->setObjectName(QStringLiteral("TestBtn"));
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    // The action role keeps a click on Test from accepting or rejecting the dialog.
    Buttons->addButton(TestBtn, QDialogButtonBox::ActionRole);
}

// Fills the form from the entries. The driver is chosen first because the split of the other
// entries depends on its family, and the family is read from the combo box.
void TDataSourceEditor::ShowOptions(const IniEntries& options)
{
    // The key matches in any letter case, so "DRIVER" is found too, and the first match wins. An
    // empty result is what marks a new data source below.
    const std::string driver = [&] {
        for (const auto& [key, value] : options) {
            if (QString::fromStdString(key).compare(QStringLiteral("Driver"), Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::string();
    }();
    // A driver that is not in the list of installed ones gets an item of its own with an empty
    // library. Without it the box would stay on another driver, and OK would save that one
    // instead.
    if (!driver.empty() && DriverCmb->findText(ToQString(driver)) < 0)
        DriverCmb->addItem(ToQString(driver), QString());
    if (!driver.empty())
        DriverCmb->setCurrentText(ToQString(driver));
    // Entries that have no field of their own for this family come back in others and go to the
    // table, so they survive a save.
    const DataSourceFields fields = SplitOptions(options, Family());
    DescriptionEdt->setText(ToQString(fields.description));
    ServerEdt->setText(ToQString(fields.server));
    PortEdt->setText(ToQString(fields.port));
    DatabaseEdt->setText(ToQString(fields.database));
    // A new data source streams; an existing one shows what it has.
    StreamingChk->setChecked(driver.empty() || fields.streaming);
    UserEdt->setText(ToQString(fields.user));
    PassEdt->setText(ToQString(fields.password));
    // Either one stored is enough to tick the box: a source with a user and no password is saved
    // with its user again.
    StoreCredentialsChk->setChecked(!fields.user.empty() || !fields.password.empty());
    // The toggled signal is connected only later, so the warning has to be set by hand here.
    PlainTextWarningLbl->setVisible(StoreCredentialsChk->isChecked());
    FillOthers(fields.others);
    // ShowFamily and Fields look up the form by shown_, so it is set before either is used.
    shown_ = Family();
    ShowFamily();
}

void TDataSourceEditor::ConnectControls()
{
    connect(DriverCmb, &QComboBox::currentIndexChanged, this, [this] {
        // The fields move to the new driver's keys; what the form does not
        // know stays in the table.
        const DriverFamily old = shown_;
        // The texts typed stay in their edits, and only which edits show, and their captions,
        // change. A move between two drivers of one family leaves the streaming box as the user
        // set it.
        shown_ = Family();
        // Another engine: its streaming options are wanted as for a new one.
        if (old != shown_)
            StreamingChk->setChecked(true);
        ShowFamily();
    });
    connect(StoreCredentialsChk, &QCheckBox::toggled, PlainTextWarningLbl, &QWidget::setVisible);
    connect(AddOptionBtn, &QPushButton::clicked, this, [this] {
        OptionsTbl->insertRow(OptionsTbl->rowCount());
        OptionsTbl->setCurrentCell(OptionsTbl->rowCount() - 1, 0);
        OptionsTbl->editItem(OptionsTbl->currentItem());
    });
    // With no current row currentRow() is -1, and nothing is removed.
    connect(RemoveOptionBtn, &QPushButton::clicked, this, [this] {
        if (OptionsTbl->currentRow() >= 0)
            OptionsTbl->removeRow(OptionsTbl->currentRow());
    });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] {
        // A save dialog accepts a name that does not exist yet as well as an existing file; the
        // overwrite question is off because choosing a file here only fills the edit. A cancelled
        // dialog gives an empty name and leaves the edit alone.
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Plik bazy danych"), DatabaseEdt->text(),
                                                          QString(), nullptr, QFileDialog::DontConfirmOverwrite);
        if (!file.isEmpty())
            DatabaseEdt->setText(file);
    });
    connect(TestBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { TestExecute(); }); });
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog closes only after Save has returned. If it throws, the reason is shown and
        // the return keeps the form open with everything typed. With no callback set, OK simply
        // accepts.
        try {
            if (Save)
                Save();
        } catch (const std::exception& e) {
            ShowErrorBox(this, e.what());
            return;
        }
        accept();
    });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The connection is closed while the waiter is still attached, and only then is the waiter taken
// away. The waiter is a child of the dialog, so it lives until the base class destructor, after
// db_ has gone.
TDataSourceEditor::~TDataSourceEditor()
{
    db_->SetConnected(false);
    db_->SetWaiter(nullptr);
}

DriverFamily TDataSourceEditor::Family() const
{
    return FamilyOfDriver(Utf8(DriverCmb->currentText()), Utf8(DriverCmb->currentData().toString()));
}

// Fits the form to shown_, which the caller must have updated. An empty key in the driver's form
// means that the family has no such option, so its edit and label are hidden.
void TDataSourceEditor::ShowFamily()
{
    const DriverForm& form = FormOf(shown_);
    ServerLbl->setVisible(!form.serverKey.empty());
    ServerEdt->setVisible(!form.serverKey.empty());
    PortLbl->setVisible(!form.portKey.empty());
    PortEdt->setVisible(!form.portKey.empty());
    DatabaseLbl->setVisible(!form.databaseKey.empty());
    DatabaseEdt->setVisible(!form.databaseKey.empty());
    DatabaseLbl->setText(ToQString(form.databaseCaption));
    BrowseBtn->setVisible(form.databaseIsFile);
    StreamingChk->setVisible(!form.streaming.empty());
    StreamingChk->setText(ToQString(form.streamingCaption));
    const bool takesLogin = !form.userKey.empty();
    // A family without a user key cannot store a login, so the box is cleared as well as disabled
    // and Options() asks for none. The user and password edits stay usable, as the test passes
    // them separately.
    StoreCredentialsChk->setEnabled(takesLogin);
    if (!takesLogin)
        StoreCredentialsChk->setChecked(false);
}

void TDataSourceEditor::FillOthers(const IniEntries& others)
{
    // The old rows go first, so the table holds just the entries given.
    OptionsTbl->setRowCount(0);
    for (const auto& [key, value] : others) {
        const int row = OptionsTbl->rowCount();
        OptionsTbl->insertRow(row);
        OptionsTbl->setItem(row, 0, new QTableWidgetItem(ToQString(key)));
        OptionsTbl->setItem(row, 1, new QTableWidgetItem(ToQString(value)));
    }
}

// Reads the form back, the reverse of ShowOptions. Server, port and database are taken only where
// the family has a key for them, so text left in a hidden edit by the driver chosen before does
// not reach the saved entries.
DataSourceFields TDataSourceEditor::Fields() const
{
    DataSourceFields fields;
    fields.description = Utf8(DescriptionEdt->text().trimmed());
    fields.driver = Utf8(DriverCmb->currentText());
    const DriverForm& form = FormOf(shown_);
    if (!form.serverKey.empty())
        fields.server = Utf8(ServerEdt->text().trimmed());
    if (!form.portKey.empty())
        fields.port = Utf8(PortEdt->text().trimmed());
    if (!form.databaseKey.empty())
        fields.database = Utf8(DatabaseEdt->text().trimmed());
    fields.streaming = StreamingChk->isChecked();
    // The user and the password are taken as typed, untrimmed, since a space may be part of them.
    fields.user = Utf8(UserEdt->text());
    fields.password = Utf8(PassEdt->text());
    for (int row = 0; row < OptionsTbl->rowCount(); ++row) {
        // A row just inserted has no items until its cells are filled, so both pointers may be
        // null. A row with a blank key is left out; a missing value counts as empty. For example "
        // Charset " with " utf8 " gives "Charset" and "utf8", and "Charset" with no value gives
        // "Charset" and "".
        const QTableWidgetItem* key = OptionsTbl->item(row, 0);
        const QTableWidgetItem* value = OptionsTbl->item(row, 1);
        if (key && !key->text().trimmed().isEmpty())
            fields.others.emplace_back(Utf8(key->text().trimmed()), value ? Utf8(value->text().trimmed()) : "");
    }
    return fields;
}

// The same trimmed name is used for saving and for finding the source in the list afterwards.
QString TDataSourceEditor::Name() const { return NameEdt->text().trimmed(); }

IniEntries TDataSourceEditor::Options() const
{
    // The last argument says whether the user and password go into the entries; it follows the
    // box, whatever the edits hold.
    return ComposeOptions(Fields(), shown_, StoreCredentialsChk->isChecked());
}

// Connects with the form as it stands, saved or not, and reports the result in a message.
void TDataSourceEditor::TestExecute()
{
    // A click while an earlier test still waits is ignored, so db_ is never asked to connect twice
    // at once.
    if (waiter_->Busy())
        return;
    try {
        // The login is kept out of the entries and passed by itself, so the test runs the same
        // whether or not it is to be stored.
        TestConnection(*db_, ComposeOptions(Fields(), shown_, false), Utf8(UserEdt->text()), Utf8(PassEdt->text()));
        // The engine's name is known only while connected.
        const std::string dbms = db_->DbmsName();
        // Closed before the message is shown, so no connection is held while the user reads it. An
        // empty engine name is shown as "ODBC".
        db_->SetConnected(false);
        ShowMessage(this, QMessageBox::Information, QStringLiteral("Test"),
                    QStringLiteral("Connected to \"%1\" (%2).").arg(Name(), ToQString(dbms.empty() ? "ODBC" : dbms)));
    } catch (const std::exception& e) {
        ShowErrorBox(this, e.what());
    }
}

// May throw: the list is read here without a catch, and OpenDataSourceWindow deals with the
// failure.
TDataSourceWindow::TDataSourceWindow(QWidget* parent) : QDialog(parent)
{
    // OpenDataSourceWindow looks for an open window by this name, so the two must stay the same.
    setObjectName(QStringLiteral("DataSourceWindow"));
    setWindowTitle(QStringLiteral("Źródła danych ODBC"));
    setFont(UiFont());
    // Closing destroys the window, so the next opening makes a new one that reads the files again.
    setAttribute(Qt::WA_DeleteOnClose);

    FilesLbl = new QLabel(this);
    FilesLbl->setObjectName(QStringLiteral("FilesLbl"));
    FilesLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text shows a path containing markup characters as it is, and keeps the line break
    // between the two paths.
    FilesLbl->setTextFormat(Qt::PlainText);
    FilesLbl->setText(QStringLiteral("Plik użytkownika: %1\nPlik systemowy: %2")
                          .arg(ToQString(registry_.UserFile()), ToQString(registry_.SystemFile())));

    SourcesLst = new QTreeWidget(this);
    SourcesLst->setObjectName(QStringLiteral("SourcesLst"));
    SourcesLst->setHeaderLabels(
        {QStringLiteral("Nazwa"), QStringLiteral("Rodzaj"), QStringLiteral("Sterownik"), QStringLiteral("Opis")});
    SourcesLst->setRootIsDecorated(false);
    SourcesLst->setAccessibleName(QStringLiteral("Źródła danych"));

    const auto makeButton = [this](const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        // Buttons in a dialog are automatic defaults otherwise, and Enter in the list would press
        // one of them.
        button->setAutoDefault(false);
        return button;
    };
    AddBtn = makeButton("AddBtn", QStringLiteral("&Dodaj…"));
    EditBtn = makeButton("EditBtn", QStringLiteral("&Edytuj…"));
    CopyBtn = makeButton("CopyBtn", QStringLiteral("&Kopiuj…"));
    RemoveBtn = makeButton("RemoveBtn", QStringLiteral("&Usuń"));
    CloseBtn = makeButton("CloseBtn", QStringLiteral("Zamknij"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {AddBtn, EditBtn, CopyBtn, RemoveBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto* body = new QHBoxLayout;
    body->addWidget(SourcesLst, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(FilesLbl);
    resize(680, 360);

    connect(AddBtn, &QPushButton::clicked, this, &TDataSourceWindow::AddExecute);
    connect(EditBtn, &QPushButton::clicked, this, &TDataSourceWindow::EditExecute);
    connect(CopyBtn, &QPushButton::clicked, this, &TDataSourceWindow::CopyExecute);
    connect(RemoveBtn, &QPushButton::clicked, this, &TDataSourceWindow::RemoveExecute);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    // Connected before the first ShowSources, so filling the list already updates the buttons.
    connect(SourcesLst, &QTreeWidget::currentItemChanged, this, &TDataSourceWindow::UpdateButtons);
    connect(SourcesLst, &QTreeWidget::itemDoubleClicked, this, &TDataSourceWindow::EditExecute);
    // Read once: a window that cannot read the files does not open.
    sources_ = registry_.List();
    ShowSources();
}

// If reading fails, sources_ keeps its former content, and the list is rebuilt from that after the
// error is shown.
void TDataSourceWindow::Reload()
{
    try {
        sources_ = registry_.List();
    } catch (const std::exception& e) {
        ShowError(e);
    }
    ShowSources();
}

// Rows are added in the order of sources_, and Selected() relies on that: a tree that sorted its
// rows would make the buttons act on the wrong source.
void TDataSourceWindow::ShowSources()
{
    SourcesLst->clear();
    for (const DataSourceInfo& s : sources_) {
        auto* item = new QTreeWidgetItem(
            SourcesLst, {ToQString(s.name), KindText(s.system), ToQString(s.driver), ToQString(s.description)});
        // The path is converted from plain text so that the tooltip does not read it as markup.
        if (s.system && !s.writable)
            item->setToolTip(0, Qt::convertFromPlainText(
                                    QStringLiteral("Tylko do odczytu: %1").arg(ToQString(registry_.SystemFile()))));
    }
    // The first three columns fit their contents; the description, the last one, takes the width
    // left.
    for (int c = 0; c < 3; ++c)
        SourcesLst->resizeColumnToContents(c);
    if (SourcesLst->topLevelItemCount() > 0)
        SourcesLst->setCurrentItem(SourcesLst->topLevelItem(0));
    // An empty list may have no change of current item to signal, so the buttons are updated by
    // hand as well.
    UpdateButtons();
}

// Turns the current row into an entry of sources_, or null when no row is current or the row is
// out of range. The pointer is into the vector and is valid only until Reload replaces it.
const DataSourceInfo* TDataSourceWindow::Selected() const
{
    const int row = SourcesLst->currentItem() ? SourcesLst->indexOfTopLevelItem(SourcesLst->currentItem()) : -1;
    return row >= 0 && std::size_t(row) < sources_.size() ? &sources_[std::size_t(row)] : nullptr;
}

void TDataSourceWindow::UpdateButtons()
{
    const DataSourceInfo* s = Selected();
    // The writable flag counts only for system sources; the user's own can be changed whatever it
    // says.
    const bool changeable = s && (!s->system || s->writable);
    EditBtn->setEnabled(s != nullptr);
    // A system source that cannot be written may still be opened: the button then reads "Pokaż…",
    // Remove is off, and OpenEditor disables OK.
    EditBtn->setText(changeable || !s ? QStringLiteral("&Edytuj…") : QStringLiteral("&Pokaż…"));
    CopyBtn->setEnabled(s != nullptr);
    RemoveBtn->setEnabled(changeable);
}

void TDataSourceWindow::ShowError(const std::exception& e) { ShowErrorBox(this, e.what()); }

// name is what the form shows at first, and oldName what the source was called before, empty for a
// new one or a copy. The function returns as soon as the editor is open; the rest happens in the
// finished handler.
void TDataSourceWindow::OpenEditor(const IniEntries& options, const QString& name, const std::string& oldName,
                                   bool system)
{
    if (editor_)
        return;
    std::vector<DriverInfo> drivers;
    // A failure here is shown but does not stop the editor, which opens with no installed drivers
    // and still offers the source's own driver.
    try {
        drivers = registry_.Drivers();
    } catch (const std::exception& e) {
        ShowError(e);
    }
    // Add and Copy pass system as false, so a copy of a read-only system source can be saved. Only
    // Edit passes the selected source's own kind.
    const bool readOnly = system && Selected() && !Selected()->writable;
    editor_ = new TDataSourceEditor(drivers, options, name, this);
    editor_->Buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    // oldName and system are captured by value, because the callback runs long after this function
    // has returned. What registry_.Save throws is caught by the editor's OK handler.
    editor_->Save = [this, oldName, system] {
        registry_.Save(oldName, Utf8(editor_->Name()), editor_->Options(), system);
    };
    // The name is read while the editor still exists. deleteLater is used because the signal comes
    // from the editor itself, and clearing editor_ lets the next one open.
    connect(editor_, &QDialog::finished, this, [this](int result) {
        const QString saved = editor_->Name();
        editor_->deleteLater();
        editor_ = nullptr;
        if (result != QDialog::Accepted)
            return;
        Reload();
        // Reload has selected the first row, so the saved source is looked up again by its name.
        // The match is on the whole name in any letter case; where several rows match, the first
        // is taken.
        const QList<QTreeWidgetItem*> found = SourcesLst->findItems(saved, Qt::MatchFixedString);
        if (!found.isEmpty())
            SourcesLst->setCurrentItem(found.first());
    });
    editor_->open();
}

// With no entries the editor finds no driver and treats the source as new, with streaming ticked.
void TDataSourceWindow::AddExecute() { OpenEditor({}, QString(), std::string(), false); }

// Also runs on a double click, which does not depend on the button's state, so the selection is
// checked here. If the entries cannot be read, the error is shown and no editor opens.
void TDataSourceWindow::EditExecute()
{
    const DataSourceInfo* s = Selected();
    if (!s)
        return;
    try {
        OpenEditor(registry_.Options(s->name, s->system), ToQString(s->name), s->name, s->system);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

// The copy starts from the selected source's entries under a new name: "sales" is offered as
// "sales (kopia)".
void TDataSourceWindow::CopyExecute()
{
    const DataSourceInfo* s = Selected();
    if (!s)
        return;
    try {
        // A copy is always the user's: the system's file may not be writable.
        OpenEditor(registry_.Options(s->name, s->system), ToQString(s->name) + QStringLiteral(" (kopia)"),
                   std::string(), false);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TDataSourceWindow::RemoveExecute()
{
    const DataSourceInfo* s = Selected();
    // The same rule that enables the button is checked again before anything is removed.
    if (!s || (s->system && !s->writable))
        return;
    const QString name = ToQString(s->name);
    // Any answer but Yes, a closed box included, leaves the source in place.
    if (ShowMessage(this, QMessageBox::Question, QStringLiteral("Usuń"),
                    QStringLiteral("Remove the data source \"%1\"?").arg(name), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        registry_.Remove(s->name, s->system);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    // The list is read again after a failure too, so it shows what the files hold now.
    Reload();
}

// Tries three ways in turn: bring forward the window already open, make a new one, or have the
// desktop open the file. It throws to the caller only when all of them fail.
void OpenDataSourceWindow(QWidget* owner)
{
    // One window at a time.
    if (auto* open = owner->findChild<TDataSourceWindow*>(QStringLiteral("DataSourceWindow"))) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Kept outside the try block because the exception is gone once its handler ends, and the
    // reason is still needed for the final message.
    std::string failure;
    try {
        auto* window = new TDataSourceWindow(owner);
        window->show();
        return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (OpenDataSourceFileWithDesktop())
        return;
    // Nothing could be opened: say what would help.
    throw Exception(DataSourceWindowFailure(failure, UserDataSourceFile()));
}

} // namespace vostrel
#endif
