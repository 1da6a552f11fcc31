#pragma once
// A Windows Installer package made for a test, open as a running installation whose
// properties the exports read.

#include <windows.h>
#include <msi.h>
#include <string>
#include <utility>
#include <vector>

class TestPackage {
public:
    // The package file is written into the folder; its Property table holds the pairs.
    TestPackage(const std::wstring &folder, const std::vector<std::pair<std::wstring, std::wstring>> &properties);
    ~TestPackage();
    TestPackage(const TestPackage &) = delete;
    TestPackage &operator=(const TestPackage &) = delete;

    // 0 when the package could not be made or opened.
    MSIHANDLE Handle() const { return installation; }

private:
    std::wstring path;
    MSIHANDLE installation = 0;
};
