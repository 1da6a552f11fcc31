#include "CListFile.h"
#include "CProgramLog.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::wstring Folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"hk_lists_test";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

std::wstring Beside_Module(const wchar_t *name)
{
    wchar_t module[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

std::string Read_Bytes(const std::wstring &path)
{
    std::ifstream stream(std::filesystem::path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

void Write_Bytes(const std::wstring &path, const std::string &bytes)
{
    std::ofstream stream(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    stream << bytes;
}

bool Exists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

} // namespace

TEST(CListFile, KeepsXmlSpecialAndNonAsciiTextsThroughARoundTrip)
{
    const std::wstring path = Folder() + L"round.xml";
    const std::list<std::wstring> column0 = {L"*.log", L"a<b&c>\"d'", L"C:\\Données\\日本", L""};
    const std::list<std::wstring> column1 = {L"Log files", L"", L"Dossier ü ß", L"  spaced  "};
    ASSERT_TRUE(CListFile::Save(path, column0, column1));
    EXPECT_FALSE(Exists(path + L".new"));

    const std::string bytes = Read_Bytes(path);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u);
    EXPECT_NE(bytes.find("<!DOCTYPE boost_serialization>"), std::string::npos);
    EXPECT_NE(bytes.find("signature=\"serialization::archive\""), std::string::npos);
    EXPECT_NE(bytes.find("<col0 class_id=\"0\" tracking_level=\"0\" version=\"0\">"), std::string::npos);
    EXPECT_NE(bytes.find("<col1>"), std::string::npos);
    EXPECT_NE(bytes.find("<item>a&lt;b&amp;c&gt;&quot;d&apos;</item>"), std::string::npos);
    // UTF-8 on disk
    EXPECT_NE(bytes.find("Donn\xc3\xa9" "es"), std::string::npos);

    std::list<std::wstring> loaded0, loaded1;
    CListFile::Load(path, loaded0, loaded1);
    EXPECT_EQ(loaded0, column0);
    EXPECT_EQ(loaded1, column1);
    DeleteFileW(path.c_str());
}

TEST(CListFile, LoadsAFileOfTheOlderArchiveVersion)
{
    std::list<std::wstring> column0, column1;
    CListFile::Load(Beside_Module(L"Mask_version8.xml"), column0, column1);
    EXPECT_EQ(column0, (std::list<std::wstring>{L"*.log", L"*.b&k", L"*.café"}));
    EXPECT_EQ(column1, (std::list<std::wstring>{L"Log files", L"<backup>", L"Fichiers déjà vus"}));
}

TEST(CListFile, AnEmptyListDeletesItsFile)
{
    const std::wstring path = Folder() + L"empty.xml";
    ASSERT_TRUE(CListFile::Save(path, {L"x"}, {L"y"}));
    ASSERT_TRUE(Exists(path));
    EXPECT_TRUE(CListFile::Save(path, {}, {}));
    EXPECT_FALSE(Exists(path));

    std::list<std::wstring> column0 = {L"stale"}, column1;
    CListFile::Load(path, column0, column1);
    EXPECT_TRUE(column0.empty());
}

TEST(CListFile, AShorterSecondColumnAndABrokenFileKeepWhatWasRead)
{
    const std::wstring path = Folder() + L"short.xml";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
                             "<!DOCTYPE boost_serialization>\r\n"
                             "<boost_serialization signature=\"serialization::archive\" version=\"18\">\r\n"
                             "<col0 class_id=\"0\" tracking_level=\"0\" version=\"0\">\r\n"
                             "\t<count>2</count>\r\n\t<item_version>0</item_version>\r\n"
                             "\t<item>*.one</item>\r\n\t<item>*.two</item>\r\n</col0>\r\n";
    Write_Bytes(path, head + "<col1>\r\n\t<count>1</count>\r\n\t<item_version>0</item_version>\r\n"
                             "\t<item>first</item>\r\n</col1>\r\n</boost_serialization>\r\n");
    std::list<std::wstring> column0, column1;
    CListFile::Load(path, column0, column1);
    EXPECT_EQ(column0.size(), 2u);
    EXPECT_EQ(column1, (std::list<std::wstring>{L"first"}));

    // column 1 missing: the first column stays and the failure is logged
    Write_Bytes(path, head + "<col2>\r\n");
    CListFile::Load(path, column0, column1);
    EXPECT_EQ(column0, (std::list<std::wstring>{L"*.one", L"*.two"}));
    EXPECT_TRUE(column1.empty());
    const AString log = GetProgramLog()->ReadAll();
    EXPECT_NE(std::wstring(log.c_str()).find(L"CListCtrl::Load"), std::wstring::npos);
    DeleteFileW(path.c_str());
}

TEST(CListFile, AFailedSaveLeavesTheOldListWhole)
{
    const std::wstring path = Folder() + L"kept.xml";
    ASSERT_TRUE(CListFile::Save(path, {L"C:\\Windows", L"C:\\Program Files"}, {L"", L""}));
    const std::string before = Read_Bytes(path);

    // the old file held open without sharing: the new list cannot take its place
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CListFile::Save(path, {L"only"}, {L""}));
    CloseHandle(held);
    EXPECT_EQ(Read_Bytes(path), before);
    EXPECT_FALSE(Exists(path + L".new"));

    // the temporary file cannot be made: the old list stays as it was
    CreateDirectoryW((path + L".new").c_str(), nullptr);
    EXPECT_FALSE(CListFile::Save(path, {L"only"}, {L""}));
    RemoveDirectoryW((path + L".new").c_str());
    EXPECT_EQ(Read_Bytes(path), before);
    DeleteFileW(path.c_str());
}
