// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data source window of systems without an ODBC administrator program:
// the user's and the system's data sources with their drivers, and a form
// to add, edit, copy and remove one. The files are read and written by the
// core's DataSourceRegistry; this window only shows and asks.
#include "workbench/datasources/DataSources.h"

#ifndef _WIN32
#include "workbench/engine/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>

namespace vostrel {

class TEventLoopWaiter;

// One data source in a form: the fields of its driver's family (file or
// server, port, database, streaming), a table of any other options, and a
// user name and password for "Test", kept in the file only when asked.
class TDataSourceEditor : public QDialog {
    Q_OBJECT
public:
    TDataSourceEditor(const std::vector<DriverInfo>& drivers, const IniEntries& options, const QString& name,
                      QWidget* parent);
    ~TDataSourceEditor() override;

    QLineEdit* NameEdt;
    QLineEdit* DescriptionEdt;
    QComboBox* DriverCmb;
    QLabel* ServerLbl;
    QLineEdit* ServerEdt;
    QLabel* PortLbl;
    QLineEdit* PortEdt;
    QLabel* DatabaseLbl;
    QLineEdit* DatabaseEdt;
    QPushButton* BrowseBtn;
    QCheckBox* StreamingChk;
    QTableWidget* OptionsTbl;
    QPushButton* AddOptionBtn;
    QPushButton* RemoveOptionBtn;
    QLineEdit* UserEdt;
    QLineEdit* PassEdt;
    QCheckBox* StoreCredentialsChk;
    QLabel* PlainTextWarningLbl;
    QPushButton* TestBtn;
    QDialogButtonBox* Buttons;

    // Runs when OK is pressed; the form closes when it has not thrown (its
    // error is shown and the form stays open with what was typed).
    std::function<void()> Save;

    QString Name() const;
    // The entries to save (the user name and password only when asked).
    IniEntries Options() const;
    DriverFamily Family() const;

public Q_SLOTS:
    void TestExecute();

private:
    // The parts of the form, created in tab order.
    QFormLayout* CreateDriverFields(const QString& name);
    QGroupBox* CreateOtherOptions();
    QGroupBox* CreateLogin();
    void CreateButtons();
    // The fields filled from a data source's entries, for the driver they name.
    void ShowOptions(const IniEntries& options);
    void ConnectControls();
    void ShowFamily();
    DataSourceFields Fields() const;
    void FillOthers(const IniEntries& others);

    std::vector<DriverInfo> drivers_;
    DriverFamily shown_ = DriverFamily::Other;
    TEventLoopWaiter* waiter_;
    std::unique_ptr<TDatabase> db_;
};

class TDataSourceWindow : public QDialog {
    Q_OBJECT
public:
    // Throws when the data source files cannot be read.
    explicit TDataSourceWindow(QWidget* parent);

    QLabel* FilesLbl;
    QTreeWidget* SourcesLst;
    QPushButton* AddBtn;
    QPushButton* EditBtn;
    QPushButton* CopyBtn;
    QPushButton* RemoveBtn;
    QPushButton* CloseBtn;

    // The editor open now (null when none).
    TDataSourceEditor* Editor() const { return editor_; }

public Q_SLOTS:
    void Reload();
    void AddExecute();
    void EditExecute();
    void CopyExecute();
    void RemoveExecute();

private:
    // The list filled from sources_ as last read.
    void ShowSources();
    // The selected data source, or nothing.
    const DataSourceInfo* Selected() const;
    void UpdateButtons();
    // Opens the editor; on OK the data source is saved as oldName (empty: new).
    void OpenEditor(const IniEntries& options, const QString& name, const std::string& oldName, bool system);
    void ShowError(const std::exception& e);

    DataSourceRegistry registry_;
    std::vector<DataSourceInfo> sources_;
    TDataSourceEditor* editor_ = nullptr;
};

// The ODBC command where no administrator program is installed: the data
// source window of owner, brought forward when it is open already; where the
// data source files cannot be read, the user's file opened with the desktop.
// Throws, saying which file to edit and what to install, when neither opens.
void OpenDataSourceWindow(QWidget* owner);

} // namespace vostrel
#endif
