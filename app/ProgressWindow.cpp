// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgressWindow.h"

#include "app/Application.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <optional>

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
        return QStringLiteral("Zapisywanie do pliku…");
    case EngineWork::Release:
        return QStringLiteral("Zamykanie poprzedniego wyniku…");
    case EngineWork::Disconnect:
        return QStringLiteral("Rozłączanie…");
    case EngineWork::Copy:
        return QStringLiteral("Kopiowanie…");
    case EngineWork::Sort:
        return QStringLiteral("Sortowanie…");
    case EngineWork::Find:
        return QStringLiteral("Wyszukiwanie…");
    case EngineWork::Sum:
        return QStringLiteral("Sumowanie zaznaczonych komórek…");
    }
    return {};
}

// What the window says of its call: what runs, or what the call waits for
// before it can start.
QString WhatRuns(const EngineCall& call)
{
    // Work of the same kind ahead reads just like the call's own. An Execute waiting for a Release
    // shows "Zamykanie poprzedniego wyniku…"; once its cancel is requested, "Przerywanie…" stands
    // on a line above that and "Tego nie można przerwać." follows it.
    const std::optional<EngineWork> before = call.WaitingFor();
    if (!before || *before == call.Work())
        return WhatRuns(call.Work());
    if (call.CancelRequested())
        return QStringLiteral("Przerywanie…\n") + WhatRuns(*before) + QStringLiteral(" Tego nie można przerwać.");
    return WhatRuns(*before);
}

} // namespace

TProgressWindow::TProgressWindow(QWidget* owner)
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
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one; this way a stray Enter neither cancels nor disconnects.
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

    connect(cancel_, &QPushButton::clicked, this, &TProgressWindow::CancelRun);
    connect(disconnect_, &QPushButton::clicked, this, [this] {
        if (call_)
            call_->Abandon();
    });
    // The ticks do more than move the clock: Tick also polls the call for its rows, its start and
    // an unanswered cancel, hence an interval well below the second shown.
    ticker_.setInterval(100);
    connect(&ticker_, &QTimer::timeout, this, &TProgressWindow::Tick);
}

void TProgressWindow::Start(EngineCall& call, bool closing)
{
    // Only a pointer is kept, so the call must outlive its use here: Stop or Detach has to come
    // before it is destroyed.
    call_ = &call;
    closing_ = closing;
    // A step set beforehand marks a series. Its later calls find the window already open and only
    // refresh it, so the clock runs on over the whole series and the window neither moves nor
    // takes the focus again.
    const bool inSeries = !step_.isEmpty();
    if (inSeries && isVisible()) {
        Tick();
        return;
    }
    clock_.start();
    what_->setText(inSeries ? step_ : WhatRuns(call));
    // A series shows the row count from the start, since its later calls do not come through here
    // again.
    rows_->setVisible(inSeries || call.Work() == EngineWork::Fetch || call.Work() == EngineWork::Export);
    cancel_->setEnabled(true);
    disconnect_->hide();
    // Fills the labels before adjustSize measures them; the centring below in turn needs the final
    // size.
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

void TProgressWindow::Stop()
{
    ticker_.stop();
    call_ = nullptr;
    hide();
}

// Lets go of the call but leaves the window open and the ticker running, so the time still counts
// between the calls of a series.
void TProgressWindow::Detach() { call_ = nullptr; }

void TProgressWindow::SetStep(const QString& step)
{
    // Stored even while the window is hidden, because Start reads it to tell a series from a
    // single call. The label is left alone once a stop or cancel was asked for, so that message is
    // not overwritten.
    step_ = step;
    if (isVisible() && !step.isEmpty() && !stopRequested_ && !(call_ && call_->CancelRequested()))
        what_->setText(step);
}

// Escape and the title bar's close button both arrive here. The base class is not called, so the
// window stays until Stop hides it.
void TProgressWindow::reject() { CancelRun(); }

void TProgressWindow::CancelRun()
{
    if (!call_) {
        // Between two statements of a series: the next one does not start.
        if (isVisible() && !step_.isEmpty()) {
            stopRequested_ = true;
            what_->setText(QStringLiteral("Przerywanie…"));
            cancel_->setEnabled(false);
        }
        return;
    }
    // Cancel is followed by a Tick at once, so the window answers the press without waiting for
    // the timer.
    call_->Cancel();
    Tick();
}

void TProgressWindow::Tick()
{
    // Whole seconds, cut rather than rounded: 12999 ms reads 12. Before the first Start the clock
    // is invalid and 0 is shown.
    const qint64 seconds = clock_.isValid() ? clock_.elapsed() / 1000 : 0;
    time_->setText(QStringLiteral("Czas: %1 s").arg(seconds));
    if (!call_)
        return;
    rows_->setText(QStringLiteral("Pobrane wiersze: %1").arg(QLocale().toString(qulonglong(call_->Rows()))));
    if (disconnect_->isVisible())
        return; // the driver did not answer: the window says so until the run ends
    if (!call_->CancelRequested()) {
        // A script's step names the statement once it runs; before that the
        // call says what it waits for.
        what_->setText(!step_.isEmpty() && call_->Started() ? step_ : WhatRuns(*call_));
        return;
    }
    // A call queued behind work nobody can stop says what it waits for; the
    // cancel takes effect as it starts.
    what_->setText(call_->Started() ? QStringLiteral("Przerywanie…") : WhatRuns(*call_));
    cancel_->setEnabled(false);
    // Tested first, so that a closing window abandons the call after kCloseGrace instead of
    // offering a button.
    if (closing_ && call_->CancelUnanswered(kCloseGrace)) {
        // Nobody is left to press a button: the window is on its way out.
        call_->Abandon();
    } else if (call_->CancelUnanswered()) {
        what_->setText(QStringLiteral("Sterownik nie odpowiada na przerwanie."));
        // Once the button is visible, the check above ends later ticks early; the message
        // therefore stays and the focus is not taken again at each tick.
        disconnect_->show();
        disconnect_->setFocus();
    }
}

} // namespace vostrel
