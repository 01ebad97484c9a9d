// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for the engine thread without freezing: the window's thread keeps
// its event loop turning while a connect, a statement or a fetch runs, and a
// run that lasts shows the progress window.
#include "app/ProgressWindow.h"
#include "workbench/engine/EngineThread.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QWidget>

namespace vostrel {

// The window's way of waiting for the engine. The first moments of a call
// pass with the user's input held back, so that a short run never flashes a
// window and keys typed meanwhile arrive afterwards; after that the progress
// window shows, and input to every other window is dropped until the run
// ends, so that nothing changes under the running statement, while the
// window still repaints, moves, resizes and can be closed.
class TEventLoopWaiter : public QObject, public EngineWaiter {
    Q_OBJECT
public:
    explicit TEventLoopWaiter(QWidget* owner);
    ~TEventLoopWaiter() override;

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

    TProgressWindow* Progress() const { return progress_; }

    // How long a call runs before the progress window shows.
    static constexpr int kShowAfterMs = 400;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    TProgressWindow* progress_;
    EngineCall* current_ = nullptr;
    int depth_ = 0;
    bool filtering_ = false;
    bool closeRequested_ = false;
    bool series_ = false;
    QElapsedTimer seriesClock_;
};

} // namespace vostrel
