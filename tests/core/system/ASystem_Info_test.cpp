/*
 * Checks the texts that describe the operating system, processor architecture, product version and
 * stored language. The description tests feed hand-built version records to
 * System_Info::Format_Os_Description and pass the two answers it may need, the product type and
 * the hotfix, as lambdas, so they do not depend on the machine. The live test asks the object from
 * GetProgramLog and the free functions about the real machine. The language test writes to the
 * current user's registry, so it saves what it finds first and undoes its changes at the end.
 */
#include <gtest/gtest.h>
#include "ASystem_Info.h"
#include "CProgramLog.h"

#include <string>

namespace {
// The record is zeroed first, so copying at most 127 characters leaves the last of the 128 in
// szCSDVersion as the terminating null.
OSVERSIONINFOEXW Version(DWORD platform, DWORD major, DWORD minor, BYTE product_type, WORD suite,
                         const wchar_t *service_pack, DWORD build = 0)
{
    OSVERSIONINFOEXW v = {};
    v.dwOSVersionInfoSize = sizeof(v);
    v.dwPlatformId = platform;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.dwBuildNumber = build;
    v.wProductType = product_type;
    v.wSuiteMask = suite;
    wcsncpy(v.szCSDVersion, service_pack, 127);
    return v;
}

const DWORD NT = VER_PLATFORM_WIN32_NT;
const BYTE WORKSTATION = VER_NT_WORKSTATION, SERVER = VER_NT_SERVER, DC = VER_NT_DOMAIN_CONTROLLER;
}

TEST(OsDescription, NamesVersionEditionAndServicePack)
{
    // Texts are exact to the last character: with no service pack the space before it stays, as in
    // "Home Edition ". Suites have an order, so datacenter wins when enterprise is set too, while
    // 0x0400 names the Web Edition only when it is the whole mask. For NT 4 the build is cut to
    // its low 16 bits: 0x10000 + 1381 prints as 1381. The service pack is matched there without
    // regard to case.
    struct {
        const char *what;
        OSVERSIONINFOEXW version;
        // What the last lambda answers. It decides between the two NT 4 SP6 rows: true gives "6a"
        // with the build, false gives the "prior" text.
        bool hotfix;
        const wchar_t *text;
    } cases[] = {
        {"XP Professional SP3", Version(NT, 5, 1, WORKSTATION, 0, L"Service Pack 3"), false,
         L"Microsoft Windows XP Professional Service Pack 3"},
        {"XP Home", Version(NT, 5, 1, WORKSTATION, VER_SUITE_PERSONAL, L""), false, L"Microsoft Windows XP Home Edition "},
        {"Windows 7 SP1", Version(NT, 6, 1, WORKSTATION, 0x0100, L"Service Pack 1"), false,
         L"Microsoft Windows Vista Professional Service Pack 1"},
        {"Server 2008", Version(NT, 6, 0, SERVER, 0, L"Service Pack 2"), false,
         L"Microsoft Windows Vista Server 4.0 Service Pack 2"},
        {"Server 2008 enterprise", Version(NT, 6, 0, DC, VER_SUITE_ENTERPRISE, L""), false,
         L"Microsoft Windows Vista Server 4.0, Enterprise Edition "},
        {"Server 2003 web", Version(NT, 5, 2, SERVER, 0x0400, L"Service Pack 2"), false,
         L"Microsoft Windows Server 2003, Web Edition Service Pack 2"},
        {"Server 2003 datacenter", Version(NT, 5, 2, SERVER, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE, L""), false,
         L"Microsoft Windows Server 2003, Datacenter Edition "},
        {"Server 2003 enterprise", Version(NT, 5, 2, DC, VER_SUITE_ENTERPRISE, L""), false,
         L"Microsoft Windows Server 2003, Enterprise Edition "},
        {"Server 2003 web and more", Version(NT, 5, 2, SERVER, 0x0400 | 0x0010, L""), false,
         L"Microsoft Windows Server 2003, Standard Edition "},
        {"2000 datacenter", Version(NT, 5, 0, SERVER, VER_SUITE_DATACENTER, L""), false,
         L"Microsoft Windows 2000 Datacenter Server "},
        {"2000 advanced", Version(NT, 5, 0, SERVER, VER_SUITE_ENTERPRISE, L""), false,
         L"Microsoft Windows 2000 Advanced Server "},
        {"2000 server", Version(NT, 5, 0, SERVER, 0, L"Service Pack 4"), false,
         L"Microsoft Windows 2000 Server Service Pack 4"},
        {"XP-numbered server", Version(NT, 5, 1, SERVER, 0, L""), false, L"Microsoft Windows XP Server 4.0 "},
        {"NT 4 workstation", Version(NT, 4, 0, WORKSTATION, 0, L"Service Pack 5"), false,
         L"Microsoft Windows NT Workstation 4.0 Service Pack 5"},
        {"NT 4 SP6 with Q246009", Version(NT, 4, 0, WORKSTATION, 0, L"service pack 6", 0x10000 + 1381), true,
         L"Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)"},
        {"NT 4 SP6 without it", Version(NT, 4, 0, WORKSTATION, 0, L"Service Pack 6", 1381), false,
         L"Windows NT 4.0 prior"},
        {"Windows 10", Version(NT, 10, 0, WORKSTATION, 0, L""), false, L"Professional "},
        {"Windows 95", Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0, 0, L" B"), false, L"Microsoft Windows 95 "},
        {"Windows 98", Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, 0, L""), false, L"Microsoft Windows 98 "},
        {"Windows Me", Version(VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0, 0, L""), false,
         L"Microsoft Windows Millennium Edition\n"},
        {"Win9x of another major", Version(VER_PLATFORM_WIN32_WINDOWS, 5, 0, 0, 0, L""), false, L""},
        {"Win32s", Version(VER_PLATFORM_WIN32s, 3, 1, 0, 0, L""), false, L"Microsoft Win32s\n"},
        {"unknown platform", Version(7, 6, 1, WORKSTATION, 0, L""), false, L""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // With the extended form the edition must come from the record alone, so the product type
        // lambda only notes that it was called, and a call fails the test.
        bool asked = false;
        AString text = System_Info::Format_Os_Description(
            c.version, true, [&](AString &) { asked = true; return false; }, [&] { return c.hotfix; });
        EXPECT_STREQ(c.text, text.c_str());
        EXPECT_FALSE(asked);
    }
}

TEST(OsDescription, WithoutTheExtendedFormTheProductTypeNamesTheEdition)
{
    // The type is compared without regard to case. An unknown type drops only the edition and
    // keeps the service pack; a type that cannot be read drops the service pack as well.
    struct {
        const wchar_t *product_type; // null: cannot be read
        const wchar_t *text;
    } cases[] = {
        {L"WINNT", L"Microsoft Windows 2000 Workstation Service Pack 1"},
        {L"winnt", L"Microsoft Windows 2000 Workstation Service Pack 1"},
        {L"LanmanNT", L"Microsoft Windows 2000 Server Service Pack 1"},
        {L"SERVERNT", L"Microsoft Windows 2000 Advanced Server Service Pack 1"},
        {L"Other", L"Microsoft Windows 2000 Service Pack 1"},
        {nullptr, L"Microsoft Windows 2000 "},
    };
    for (auto &c : cases) {
        // The record says server and enterprise on purpose: "WINNT" must still give Workstation,
        // which shows that these fields are ignored when the second argument is false.
        OSVERSIONINFOEXW version = Version(NT, 5, 0, SERVER, VER_SUITE_ENTERPRISE, L"Service Pack 1");
        AString text = System_Info::Format_Os_Description(
            version, false,
            [&](AString &type) {
                if (!c.product_type)
                    return false;
                type = c.product_type;
                return true;
            },
            [] { return false; });
        EXPECT_STREQ(c.text, text.c_str());
    }
}

TEST(SystemInfo, ArchitectureTexts)
{
    // Two different fallbacks: 0xFFFF has a text of its own, and numbers without an entry, such as
    // 5 and 12, give plain "Unknown".
    struct {
        WORD architecture;
        const wchar_t *text;
    } cases[] = {
        {0, L"x86"}, {6, L"Intel Itanium Processor Family (IPF)"}, {9, L"x64 (AMD or Intel)"},
        {0xFFFF, L"Unknown architecture"}, {5, L"Unknown"}, {12, L"Unknown"},
    };
    for (auto &c : cases)
        EXPECT_STREQ(c.text, System_Info::Architecture_Text(c.architecture).c_str());
}

TEST(SystemInfo, ProductVersionTextJoinsTheVersionWithFullStops)
{
    // Each comma with its space becomes one full stop, a version already written with full stops
    // passes unchanged, and an empty one leaves the label with its trailing space.
    struct {
        const wchar_t *version;
        const wchar_t *text;
    } cases[] = {
        {L"2, 0, 1", L"Quillmark Hivekeeper Version: 2.0.1"},
        {L"2, 0, 1, 5", L"Quillmark Hivekeeper Version: 2.0.1.5"},
        {L"2.0.1", L"Quillmark Hivekeeper Version: 2.0.1"},
        {L"", L"Quillmark Hivekeeper Version: "},
    };
    for (auto &c : cases)
        EXPECT_STREQ(c.text, System_Info::Product_Version_Text(c.version).c_str());
}

TEST(SystemInfo, LiveValuesOfThisMachine)
{
    CProgramLog *log = GetProgramLog();
    EXPECT_STREQ(L"x64 (AMD or Intel)", log->GetProcessorArchitecture().c_str());
    EXPECT_TRUE(log->Is_64_Bit_Windows());
    AString os = log->GetOsDescription();
    // 18 is the length of the prefix with its last space (9 + 1 + 7 + 1). Only the prefix is
    // compared because the rest depends on the machine.
    EXPECT_EQ(0, wcsncmp(os.c_str(), L"Microsoft Windows ", 18)) << "got " << os.length << " characters";
    // a test program carries no version block
    EXPECT_STREQ(L"Quillmark Hivekeeper Version: ", log->GetProductVersion().c_str());
    AString module = log->GetModulePath();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(module.c_str()));
    // Ties the test to the name of its own program: renaming the executable breaks this line.
    EXPECT_NE(nullptr, wcsstr(module.c_str(), L"core_system_info.exe"));
    EXPECT_GE(GetRegistryQuotaUsed(), 0);
    EXPECT_GT(GetAvailableVirtualMemoryMb(), 0);
    EXPECT_GT(GetWindowsDriveFreeMb(), 0);
}

TEST(SystemInfo, LanguageTextReadsTheStoredNumber)
{
    const wchar_t *product = L"SOFTWARE\\Quillmark\\Quillmark Hivekeeper";
    HKEY company_probe;
    // Asked before the create call below, which also makes missing parent keys but reports a
    // disposition only for the last one.
    bool company_existed =
        RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Quillmark", 0, KEY_READ, &company_probe) == ERROR_SUCCESS;
    if (company_existed)
        RegCloseKey(company_probe);
    HKEY key;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, product, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             &disposition));
    // whatever was stored before goes back afterwards
    BYTE saved[64];
    // The size goes in as the room in the buffer and comes back as the bytes stored; with the type
    // it lets the value be put back as it was.
    DWORD saved_size = sizeof(saved), saved_type = 0;
    bool had_value = RegQueryValueExW(key, L"Language", nullptr, &saved_type, saved, &saved_size) == ERROR_SUCCESS;

    RegDeleteValueW(key, L"Language");
    // A missing value reads as -1 and is printed unsigned: 2^32 - 1 = 4294967295.
    EXPECT_STREQ(L"Language = 4294967295", GetProgramLog()->GetLanguageText().c_str());
    DWORD language = 3;
    RegSetValueExW(key, L"Language", 0, REG_DWORD, reinterpret_cast<BYTE *>(&language), sizeof(language));
    // The new number shows without any reset, so the text is read from the registry again and not
    // remembered from the call above.
    EXPECT_STREQ(L"Language = 3", GetProgramLog()->GetLanguageText().c_str());

    if (had_value)
        RegSetValueExW(key, L"Language", 0, saved_type, saved, saved_size);
    else
        RegDeleteValueW(key, L"Language");
    // The handle is closed before the deletes, as a deleted key is not really gone while a handle
    // to it is open.
    RegCloseKey(key);
    // Only keys this test made are removed, child first, because RegDeleteKeyW refuses a key that
    // still has subkeys.
    if (disposition == REG_CREATED_NEW_KEY) {
        RegDeleteKeyW(HKEY_CURRENT_USER, product);
        if (!company_existed)
            RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Quillmark");
    }
}
