#pragma once
// Waiting for the engine thread without freezing: the window's thread keeps
// its event loop turning while a connect, a statement or a fetch runs, and a
// run that lasts shows a small window with what runs, the seconds and the
// rows so far, and the buttons to stop it.
#include "workbench/engine/EngineThread.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace vostrel {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* owner);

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

// The window's way of waiting for the engine. The first moments of a call
// pass with the user's input held back, so that a short run never flashes a
// window and keys typed meanwhile arrive afterwards; after that the progress
// window shows, and input to every other window is dropped until the run
// ends, so that nothing changes under the running statement, while the
// window still repaints, moves, resizes and can be closed.
class EventLoopWaiter : public QObject, public EngineWaiter {
    Q_OBJECT
public:
    explicit EventLoopWaiter(QWidget* owner);
    ~EventLoopWaiter() override;

    void Wait(EngineCall& call) override;

    // A call is being waited for, or a series of them runs.
    bool Busy() const { return depth_ > 0 || series_; }

    // Several calls that are one run for the user (a script): one progress
    // window for all of them, shown once the series has lasted
    // kShowAfterMs, with step as its first line. Przerwij between two calls
    // asks the series to stop.
    void BeginSeries();
    void SetStep(const QString& step) { progress_->SetStep(step); }
    // Przerwij was pressed, or the owner is being closed.
    bool SeriesStopRequested() const { return progress_->StopRequested() || closeRequested_; }
    void EndSeries();
    // Hides the window a series keeps up between two calls (for a box that
    // needs the user's answer).
    void HideIdleProgress();
    // The owner is being closed: the run is cancelled (given up when the
    // driver does not answer), and the owner is closed again once it ends.
    void RequestClose();
    bool CloseRequested() const { return closeRequested_; }

    ProgressWindow* Progress() const { return progress_; }

    // How long a call runs before the progress window shows.
    static constexpr int kShowAfterMs = 400;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    ProgressWindow* progress_;
    EngineCall* current_ = nullptr;
    int depth_ = 0;
    bool filtering_ = false;
    bool closeRequested_ = false;
    bool series_ = false;
    QElapsedTimer seriesClock_;
};

} // namespace vostrel
