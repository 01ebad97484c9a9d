#include "app/ProgressWindow.h"

#include "app/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

namespace vostrel {

namespace {

QString WhatRuns(EngineWork work)
{
    switch (work) {
    case EngineWork::Connect:
        return QStringLiteral("Łączenie z bazą danych…");
    case EngineWork::Execute:
        return QStringLiteral("Wykonywanie zapytania…");
    case EngineWork::Fetch:
        return QStringLiteral("Pobieranie wierszy…");
    case EngineWork::Export:
        return QStringLiteral("Zapisywanie do pliku CSV…");
    case EngineWork::Copy:
        return QStringLiteral("Kopiowanie…");
    }
    return {};
}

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

ProgressWindow::ProgressWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(ApplicationTitleText());
    what_ = new QLabel(this);
    time_ = new QLabel(this);
    rows_ = new QLabel(this);
    cancel_ = new QPushButton(QStringLiteral("Przerwij"), this);
    disconnect_ = new QPushButton(QStringLiteral("Rozłącz"), this);
    what_->setObjectName(QStringLiteral("WhatLabel"));
    time_->setObjectName(QStringLiteral("TimeLabel"));
    rows_->setObjectName(QStringLiteral("RowsLabel"));
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    disconnect_->setObjectName(QStringLiteral("DisconnectButton"));
    cancel_->setAutoDefault(false);
    disconnect_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(disconnect_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(what_);
    layout->addWidget(time_);
    layout->addWidget(rows_);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::CancelRun);
    connect(disconnect_, &QPushButton::clicked, this, [this] {
        if (call_)
            call_->Abandon();
    });
    ticker_.setInterval(100);
    connect(&ticker_, &QTimer::timeout, this, &ProgressWindow::Tick);
}

void ProgressWindow::Start(EngineCall& call, bool closing)
{
    call_ = &call;
    closing_ = closing;
    clock_.start();
    what_->setText(WhatRuns(call.Work()));
    rows_->setVisible(call.Work() == EngineWork::Fetch || call.Work() == EngineWork::Export);
    cancel_->setEnabled(true);
    disconnect_->hide();
    Tick();
    adjustSize();
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    cancel_->setFocus();
    ticker_.start();
}

void ProgressWindow::Stop()
{
    ticker_.stop();
    call_ = nullptr;
    hide();
}

void ProgressWindow::reject() { CancelRun(); }

void ProgressWindow::CancelRun()
{
    if (!call_)
        return;
    call_->Cancel();
    Tick();
}

void ProgressWindow::Tick()
{
    if (!call_)
        return;
    const qint64 seconds = clock_.isValid() ? clock_.elapsed() / 1000 : 0;
    time_->setText(QStringLiteral("Czas: %1 s").arg(seconds));
    rows_->setText(QStringLiteral("Pobrane wiersze: %1").arg(QLocale().toString(qulonglong(call_->Rows()))));
    if (!call_->CancelRequested())
        return;
    what_->setText(QStringLiteral("Przerywanie…"));
    cancel_->setEnabled(false);
    if (closing_ && call_->CancelUnanswered(kCloseGrace)) {
        // Nobody is left to press a button: the window is on its way out.
        call_->Abandon();
    } else if (call_->CancelUnanswered() && !disconnect_->isVisible()) {
        what_->setText(QStringLiteral("Sterownik nie odpowiada na przerwanie."));
        disconnect_->show();
        disconnect_->setFocus();
    }
}

EventLoopWaiter::EventLoopWaiter(QWidget* owner) : QObject(owner), owner_(owner), progress_(new ProgressWindow(owner))
{}

EventLoopWaiter::~EventLoopWaiter()
{
    if (filtering_)
        qApp->removeEventFilter(this);
}

void EventLoopWaiter::Wait(EngineCall& call)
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
    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    showTimer.start(kShowAfterMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    showTimer.stop();

    if (!call.WaitFor(std::chrono::milliseconds(0))) {
        const bool wasFiltering = filtering_;
        if (!filtering_) {
            qApp->installEventFilter(this);
            filtering_ = true;
        }
        progress_->Start(call, closeRequested_);
        loop.exec();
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
    if (depth_ == 0 && closeRequested_)
        QTimer::singleShot(0, owner_, &QWidget::close);
}

void EventLoopWaiter::RequestClose()
{
    closeRequested_ = true;
    progress_->SetClosing();
    if (current_)
        current_->Cancel();
}

bool EventLoopWaiter::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsUserInput(event->type()) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The progress window takes input; every other window ignores it until the run ends.
    return widget->window() != progress_;
}

} // namespace vostrel
