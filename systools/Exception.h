// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error type of the program: a failure that carries the message text
// shown to the user. Command handlers catch it (or any std::exception) and
// show what() in the error box.
#include <stdexcept>
#include <string>

namespace vostrel {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vostrel
