// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a text format's bytes go: a file saved through the staged file (put
// in place only when the whole text is written), or a string for the
// clipboard. The formats gather their text in a buffer of their own and hand
// it over in large pieces.
#include "systools/StagedFile.h"

#include <string>
#include <string_view>

namespace vostrel {

class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    // Throws Exception when the bytes cannot be kept.
    virtual void Write(std::string_view bytes) = 0;
    // After the last Write: the output is complete.
    virtual void Commit() = 0;
};

// A file beside path renamed over it at Commit; dropped if Commit is never reached.
class FileOutput final : public ByteOutput {
public:
    // Throws Exception as StagedFile does.
    explicit FileOutput(std::string path) : file_(std::move(path)) {}
    void Write(std::string_view bytes) override { file_.Write(bytes); }
    void Commit() override { file_.Commit(); }

private:
    StagedFile file_;
};

// Bytes kept in a string, up to a bound.
class StringOutput final : public ByteOutput {
public:
    // tooLarge throws when the text would pass limit bytes.
    StringOutput(std::size_t limit, void (*tooLarge)()) : limit_(limit), tooLarge_(tooLarge) {}
    void Write(std::string_view bytes) override
    {
        if (text_.size() + bytes.size() > limit_)
            tooLarge_();
        text_ += bytes;
    }
    void Commit() override {}
    std::string Take() { return std::move(text_); }

private:
    std::size_t limit_;
    void (*tooLarge_)();
    std::string text_;
};

} // namespace vostrel
