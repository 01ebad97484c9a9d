// SPDX-License-Identifier: GPL-3.0-or-later
// The ODBC button on Windows: the WOW64 check and what the shell is asked to
// start. The shell call is replaced by a recorder; whether this process runs
// under WOW64 is told by the runner, which knows the system it started the
// test on (VOSTREL_TEST_WINDOWS_BITS: 32 or 64), not by the code under test.
// The check's failures (no IsWow64Process, or a call that fails) come from
// stand-ins for the function, which no real system gives on demand.
#include "systools/Exception.h"
#include "systools/OdbcAdministrator.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vostrel {
namespace {

struct ShellCall {
    void* owner = nullptr;
    std::wstring operation, file, parameters, directory;
    bool parametersGiven = false, directoryGiven = false;
    int showCommand = -1;
};

std::vector<ShellCall> calls;

void RecordShellCall(void* owner, const wchar_t* operation, const wchar_t* file, const wchar_t* parameters,
                     const wchar_t* directory, int showCommand)
{
    ShellCall c;
    c.owner = owner;
    c.operation = operation ? operation : L"";
    c.file = file ? file : L"";
    c.parametersGiven = parameters != nullptr;
    c.parameters = parameters ? parameters : L"";
    c.directoryGiven = directory != nullptr;
    c.directory = directory ? directory : L"";
    c.showCommand = showCommand;
    calls.push_back(c);
}

// True when the runner says this is a 32-bit process on 64-bit Windows.
bool ExpectedWow64()
{
    const char* bits = std::getenv("VOSTREL_TEST_WINDOWS_BITS");
    if (!bits)
        ADD_FAILURE() << "VOSTREL_TEST_WINDOWS_BITS is not set by the runner";
    return bits && std::string(bits) == "64" && sizeof(void*) == 4;
}

// Stand-ins for kernel32's IsWow64Process, and the process each was asked about.
void* askedAbout = nullptr;
int __stdcall SaysWow64(void* process, int* wow64)
{
    askedAbout = process;
    *wow64 = TRUE;
    return TRUE;
}
int __stdcall SaysNotWow64(void* process, int* wow64)
{
    askedAbout = process;
    *wow64 = FALSE;
    return TRUE;
}
int __stdcall Fails(void* process, int* /*wow64*/)
{
    askedAbout = process;
    return FALSE;
}
detail::IsWow64ProcessFn standIn = nullptr;
detail::IsWow64ProcessFn FindStandIn() { return standIn; }

class OdbcAdministratorWin32 : public testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        savedShellOpen_ = detail::shellOpen;
        savedFind_ = detail::findIsWow64Process;
        detail::shellOpen = RecordShellCall;
    }
    void TearDown() override
    {
        detail::shellOpen = savedShellOpen_;
        detail::findIsWow64Process = savedFind_;
    }

private:
    detail::ShellOpen savedShellOpen_ = nullptr;
    detail::FindIsWow64Process savedFind_ = nullptr;
};

TEST_F(OdbcAdministratorWin32, Is64BitSystemTellsAWow64Process)
{
    EXPECT_EQ(Is64BitSystem(), ExpectedWow64()) << "pointer size " << sizeof(void*);
}

TEST_F(OdbcAdministratorWin32, AsksTheShellToOpenTheMatchingAdministratorHidden)
{
    // Any owner handle is handed on as it is; the window owns nothing here.
    void* const owner = reinterpret_cast<void*>(std::uintptr_t{0x1234});
    LaunchOdbcAdministrator(owner);
    ASSERT_EQ(calls.size(), 1u);
    const ShellCall& c = calls[0];
    EXPECT_EQ(c.owner, owner);
    EXPECT_EQ(c.operation, L"open");
    EXPECT_EQ(c.file,
              ExpectedWow64() ? L"c:\\Windows\\SysWOW64\\odbcad32.exe" : L"c:\\Windows\\System32\\odbcad32.exe");
    EXPECT_TRUE(c.parametersGiven);
    EXPECT_EQ(c.parameters, L"");
    EXPECT_TRUE(c.directoryGiven);
    EXPECT_EQ(c.directory, L"");
    EXPECT_EQ(c.showCommand, 0); // SW_HIDE
}

TEST_F(OdbcAdministratorWin32, EveryPressAsksTheShellAgain)
{
    LaunchOdbcAdministrator(nullptr);
    LaunchOdbcAdministrator(nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, calls[1].file);
    EXPECT_EQ(calls[1].owner, nullptr);
}

TEST_F(OdbcAdministratorWin32, TheWow64CheckChoosesTheFolderOrFailsWithInvalidHandle)
{
    const wchar_t* const system32 = L"c:\\Windows\\System32\\odbcad32.exe";
    const struct {
        const char* what;
        detail::IsWow64ProcessFn function;
        bool throws;
        const wchar_t* file;
    } cases[] = {
        {"kernel32 without the function", nullptr, false, system32},
        {"a WOW64 process", SaysWow64, false, L"c:\\Windows\\SysWOW64\\odbcad32.exe"},
        {"a process of the system's own width", SaysNotWow64, false, system32},
        {"a call that fails", Fails, true, nullptr},
    };
    detail::findIsWow64Process = FindStandIn;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        askedAbout = nullptr;
        standIn = c.function;
        if (c.throws) {
            try {
                LaunchOdbcAdministrator(nullptr);
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Invalid handle");
            }
            EXPECT_TRUE(calls.empty()) << "the shell was asked to start something";
        } else {
            LaunchOdbcAdministrator(nullptr);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].file, c.file);
        }
        // The function, where there is one, is asked about this process.
        EXPECT_EQ(askedAbout, c.function ? ::GetCurrentProcess() : nullptr);
    }
}

} // namespace
} // namespace vostrel
