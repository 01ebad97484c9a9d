// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the password that the Credential Manager holds for a settings file,
// read by the program's own store: the end-to-end run's look into Wine's
// Credential Manager after the window has closed. Exit status 1 when there
// is none, 2 when the store fails.
#include "settings/SecretStore.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: stored_password SETTINGS_PATH\n", stderr);
        return 2;
    }
    try {
        const auto password = vostrel::MakeSystemSecretStore()->Read(argv[1]);
        if (!password)
            return 1;
        std::fputs(password->c_str(), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
