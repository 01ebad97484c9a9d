// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the programs driving the window share: the window shown on a
// temporary settings file and connected to the data source as a user would,
// and a key pressed in it.
#include "bench/BenchSupport.h"

#include "app/Controls.h"
#include "app/MainUnit.h"
#include "settings/SecretStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>

namespace bench {

struct ConnectedWindow {
    QTemporaryDir dir;
    std::unique_ptr<vostrel::TMainForm> form;
};

// The window, shown and connected to dsn with the benchmark's credentials;
// nullptr (the reason on stderr) when the connect fails.
inline std::unique_ptr<ConnectedWindow> ShowConnectedWindow(const char* dsn)
{
    auto window = std::make_unique<ConnectedWindow>();
    window->form = std::make_unique<vostrel::TMainForm>(
        window->dir.filePath(QStringLiteral("Vostrel.INI")).toStdString(), nullptr);
    vostrel::TMainForm& form = *window->form;
    form.show();
    form.AliasEdt->setText(QString::fromLocal8Bit(dsn));
    form.UserEdt->setText(QString::fromStdString(User()));
    form.PassEdt->setText(QString::fromStdString(Password()));
    form.acConnect->trigger();
    if (!form.DB.Connected()) {
        std::fprintf(stderr, "cannot connect to %s\n", dsn);
        return nullptr;
    }
    return window;
}

// One key press of a character as widget receives it, and everything it
// queued delivered: how long it kept the window's thread.
inline double KeyPressMs(QWidget* widget, QChar character)
{
    const double start = NowMs();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
    return NowMs() - start;
}

} // namespace bench
