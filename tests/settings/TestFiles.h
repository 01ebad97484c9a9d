#pragma once
// Small file helpers shared by the settings tests.
#include <filesystem>
#include <string>

namespace vostrel::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// The names in a folder, to show that a failed write left nothing behind.
std::string ListFolder(const std::filesystem::path& folder);

} // namespace vostrel::test
