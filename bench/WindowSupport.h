// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the programs driving the window share: the window shown on a
// temporary settings file and connected to the data source as a user would.
#include "bench/BenchSupport.h"

#include "app/Controls.h"
#include "app/MainUnit.h"
#include "settings/SecretStore.h"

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

} // namespace bench
