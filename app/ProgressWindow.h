// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small window a run that lasts shows: what runs, the seconds and the
// rows so far, and the buttons to stop it (TEventLoopWaiter shows it).
#include "workbench/engine/EngineThread.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace vostrel {

class TProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit TProgressWindow(QWidget* owner);

    // Shows the window for call, over the owner (still shown during a
    // series: the time runs on from the series' start).
    void Start(EngineCall& call, bool closing);
    // Hides it again.
    void Stop();
    // Between two calls of a series: stays shown, Przerwij stops what follows.
    void Detach();
    // The line that says which step of a series runs ("Instrukcja 3 z 5"); empty outside one.
    void SetStep(const QString& step);
    // Przerwij was pressed between two calls of a series.
    bool StopRequested() const { return stopRequested_; }
    void ClearStopRequest() { stopRequested_ = false; }
    // The owner is being closed: an unanswered cancel gives the connection up by itself.
    void SetClosing() { closing_ = true; }

    QLabel* WhatLabel() const { return what_; }
    QLabel* TimeLabel() const { return time_; }
    QLabel* RowsLabel() const { return rows_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* DisconnectButton() const { return disconnect_; }

    // When the owner is being closed, a cancel left unanswered this long gives the connection up.
    static constexpr std::chrono::milliseconds kCloseGrace{1500};

public Q_SLOTS:
    // Esc and the title bar's close button stop the run, they do not hide the window.
    void reject() override;

private:
    void Tick();
    void CancelRun();

    EngineCall* call_ = nullptr;
    bool closing_ = false;
    bool stopRequested_ = false;
    QString step_;
    QElapsedTimer clock_;
    QTimer ticker_;
    QLabel* what_;
    QLabel* time_;
    QLabel* rows_;
    QPushButton* cancel_;
    QPushButton* disconnect_;
};

} // namespace vostrel
