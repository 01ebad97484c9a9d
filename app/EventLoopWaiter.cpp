// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EventLoopWaiter.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace vostrel {

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

TEventLoopWaiter::TEventLoopWaiter(QWidget* owner)
    : QObject(owner), owner_(owner), progress_(new TProgressWindow(owner))
{}

TEventLoopWaiter::~TEventLoopWaiter()
{
    if (filtering_)
        qApp->removeEventFilter(this);
}

void TEventLoopWaiter::Wait(EngineCall& call)
{
    // Most calls (a block of rows from a streaming cursor) are over at once.
    if (call.WaitFor(std::chrono::milliseconds(2)))
        return;
    EngineCall* outer = current_;
    current_ = &call;
    ++depth_;
    if (closeRequested_)
        call.Cancel();

    QEventLoop loop;
    QEventLoop* const target = &loop;
    call.OnEnd([target] {
        // On the engine thread: the loop is told through its own thread's
        // queue. It outlives the notice, since OnEnd(nullptr) below waits for
        // a notice under way, and a notice still queued goes with it.
        QMetaObject::invokeMethod(target, "quit", Qt::QueuedConnection);
    });
    // In a series the window shows once the series has lasted long enough, and stays.
    const bool shown = series_ && progress_->isVisible();
    if (!shown) {
        QTimer showTimer;
        showTimer.setSingleShot(true);
        connect(&showTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        showTimer.start(series_ ? std::max<qint64>(0, kShowAfterMs - seriesClock_.elapsed()) : kShowAfterMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        showTimer.stop();
    }

    if (!call.WaitFor(std::chrono::milliseconds(0))) {
        const bool wasFiltering = filtering_;
        if (!filtering_) {
            qApp->installEventFilter(this);
            filtering_ = true;
        }
        progress_->Start(call, closeRequested_);
        loop.exec();
        // A series keeps its window up for the next call; the input of other
        // windows (an error box) is theirs again meanwhile.
        if (series_ && !outer)
            progress_->Detach();
        else
            progress_->Stop();
        if (!wasFiltering) {
            qApp->removeEventFilter(this);
            filtering_ = false;
        }
        if (outer)
            progress_->Start(*outer, closeRequested_);
    }
    call.OnEnd(nullptr);
    --depth_;
    current_ = outer;
    if (depth_ == 0 && closeRequested_ && !series_)
        QTimer::singleShot(0, owner_, &QWidget::close);
}

void TEventLoopWaiter::BeginSeries()
{
    series_ = true;
    seriesClock_.start();
    progress_->ClearStopRequest();
}

void TEventLoopWaiter::HideIdleProgress()
{
    if (!current_ && progress_->isVisible())
        progress_->Stop();
}

void TEventLoopWaiter::EndSeries()
{
    series_ = false;
    progress_->SetStep({});
    progress_->ClearStopRequest();
    HideIdleProgress();
    if (depth_ == 0 && closeRequested_)
        QTimer::singleShot(0, owner_, &QWidget::close);
}

void TEventLoopWaiter::RequestClose()
{
    closeRequested_ = true;
    progress_->SetClosing();
    if (current_)
        current_->Cancel();
}

bool TEventLoopWaiter::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsUserInput(event->type()) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The progress window takes input; every other window ignores it until the run ends.
    return widget->window() != progress_;
}

} // namespace vostrel
