// The list files in a folder where links were planted: the program runs elevated, so a link
// in the user's data folder must never lead its reads or writes to another file.
#include "CListFile.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <cwchar>

namespace {

std::wstring Folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"hk_list_links\\";
}

const wchar_t Victim[] = L"C:\\hk-list-victim\\victim.xml";

std::string Read_Bytes(const std::wstring &path)
{
    std::ifstream stream(std::filesystem::path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

bool Is_Link(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace

// The links are planted by the test run before this program starts.
TEST(CListFileLinks, AFolderLinkOnTheWayLeadsNoReadOrWriteElsewhere)
{
    const std::wstring folder = Folder() + L"linked folder";
    ASSERT_TRUE(Is_Link(folder)) << "no link was planted";
    const std::string victim = Read_Bytes(Victim);
    ASSERT_NE(std::string::npos, victim.find("victim row"));

    std::list<std::wstring> column0, column1;
    std::wstring copy;
    EXPECT_EQ(CListFile::Loaded::Refused, CListFile::Load(folder + L"\\victim.xml", column0, column1, &copy));
    EXPECT_TRUE(column0.empty()) << "read through the link";
    EXPECT_FALSE(CListFile::Save(folder + L"\\planted.xml", {L"mine"}, {L""}));
    EXPECT_FALSE(CListFile::Save(folder + L"\\victim.xml", {L"mine"}, {L""}));
    EXPECT_EQ(victim, Read_Bytes(Victim)) << "written through the link";
    for (const wchar_t *name : {L"planted.xml", L"planted.xml.new", L"victim.xml.new", L"victim.damaged.xml"})
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((std::wstring(L"C:\\hk-list-victim\\") + name).c_str()))
            << "made through the link: " << std::string(name, name + wcslen(name));
}

// Wine shows a file link as the file it leads to; Windows shows it as a link, and there a
// list file that is one is never read.
TEST(CListFileLinks, AListFileThatIsALinkIsNeitherReadNorWrittenThrough)
{
    const std::wstring linked = Folder() + L"linked.xml";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(linked.c_str())) << "no link was planted";
    const std::string victim = Read_Bytes(Victim);
    if (Is_Link(linked)) {
        std::list<std::wstring> column0, column1;
        std::wstring copy;
        EXPECT_EQ(CListFile::Loaded::Refused, CListFile::Load(linked, column0, column1, &copy));
        EXPECT_TRUE(column0.empty()) << "read through the link";
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(CListFile::Kept_Path(linked).c_str()))
            << "what the link leads to was copied";
    }
    // a saved list takes the link's place as an entry of its own
    CListFile::Save(linked, {L"mine"}, {L""});
    EXPECT_EQ(victim, Read_Bytes(Victim)) << "written through the link";
}

TEST(CListFileLinks, ALinkWhereTheTemporaryFileGoesIsNeverWrittenThrough)
{
    const std::wstring planted = Folder() + L"planted.xml";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((planted + L".new").c_str())) << "no link was planted";
    const std::string victim = Read_Bytes(Victim);
    const bool saved = CListFile::Save(planted, {L"mine"}, {L""});
    EXPECT_EQ(victim, Read_Bytes(Victim)) << "written through the link";
    if (saved) {
        std::list<std::wstring> column0, column1;
        EXPECT_EQ(CListFile::Loaded::Whole, CListFile::Load(planted, column0, column1));
        EXPECT_EQ(column0, (std::list<std::wstring>{L"mine"}));
    }
}
