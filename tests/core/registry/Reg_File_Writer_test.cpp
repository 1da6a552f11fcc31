// The writer of every backup file: links left out and never followed, a tree deeper than
// any recursion would go, whole hives as the registry editor writes them, and a write that
// fails once fails the whole file even when the volume has room again.

#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "ARegistry.h"
#include "Full_Volume.h"
#include "Planted_Registry.h"
#include "RegistryFixture.h"
#include "Registry_Link.h"
#include "Reg_File_Writer.h"
#include "TestPaths.h"

namespace {
const std::wstring Saved = L"Software\\HkWriterTest";
const std::wstring Machine_Secret = L"SOFTWARE\\HkWriterTestSecret";
const std::wstring Machine_Saved = L"SOFTWARE\\HkWriterTestMachine";
// sorts after every other key of the user's hive, so it is the one written last
const std::wstring Last = L"~HkWriterLast";

// every key header of a file, as a set of its lines
std::set<std::wstring> Headers(const std::wstring &text)
{
    std::set<std::wstring> headers;
    for (size_t at = text.find(L"\r\n["); at != std::wstring::npos; at = text.find(L"\r\n[", at + 2)) {
        size_t end = text.find(L"\r\n", at + 2);
        headers.insert(text.substr(at + 2, end - at - 2));
    }
    return headers;
}

size_t Occurrences(const std::wstring &text, const std::wstring &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class Writer : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestPaths::Make_Scratch_Folder(L"reg-file-writer");
        // the links of a run that ended before its clean-up, as themselves: a walk that
        // follows them would never end
        for (const std::wstring &link : {Saved + L"\\a\\Loop", Saved + L"\\Secret", Saved + L"Link"})
            Registry_Link::Remove(link);
        Registry_Link::Remove(Machine_Saved + L"\\Run", HKEY_LOCAL_MACHINE);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Saved);
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Saved, L"top", L"kept"));
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Saved + L"\\a", L"inner", L"kept too"));
    }
    void TearDown() override
    {
        for (const std::wstring &link : user_links)
            Registry_Link::Remove(link);
        for (const std::wstring &link : machine_links)
            Registry_Link::Remove(link, HKEY_LOCAL_MACHINE);
        planted.Remove_All();
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Saved);
        TestPaths::Remove_Tree(folder);
    }
    // the file of one tree, and whether it was whole
    std::wstring Write(HKEY root, const std::wstring &path, bool &whole, Reg_File_Writer *used = nullptr)
    {
        Reg_File_Writer own;
        Reg_File_Writer &writer = used ? *used : own;
        const std::wstring file = folder + L"\\tree.reg";
        writer.Create(file.c_str());
        whole = writer.Write_Tree(root, path, nullptr, nullptr);
        EXPECT_TRUE(writer.Close());
        return TestPaths::Read_Utf16_File(file);
    }

    Planted_Registry planted;
    std::vector<std::wstring> user_links, machine_links;
    std::wstring folder;
};
} // namespace

TEST_F(Writer, ALinkBelowASavedKeyIsWrittenAsNothingAndNeverFollowed)
{
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, Machine_Secret, L"Password", L"admins-only-secret"));
    user_links = {Saved + L"\\a\\Loop", Saved + L"\\Secret"};
    ASSERT_TRUE(Registry_Link::Plant(user_links[0], Saved));
    ASSERT_TRUE(Registry_Link::Plant_Into_Machine(user_links[1], Machine_Secret));
    ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Saved + L"\\a\\Loop\\a\\Loop\\a"));
    ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Saved + L"\\Secret")) << "the link leads nowhere";

    Reg_File_Writer writer;
    bool whole = false;
    const std::wstring text = Write(HKEY_CURRENT_USER, Saved, whole, &writer);
    EXPECT_TRUE(whole);
    EXPECT_EQ(2, writer.Links_Left_Out());
    EXPECT_EQ((std::set<std::wstring>{L"[HKEY_CURRENT_USER\\" + Saved + L"]",
                                      L"[HKEY_CURRENT_USER\\" + Saved + L"\\a]"}),
              Headers(text));
    EXPECT_EQ(1u, Occurrences(text, L"\"inner\"=\"kept too\""));
    EXPECT_EQ(0u, Occurrences(text, L"admins-only-secret"));
    EXPECT_LT(text.size(), 1024u);
}

TEST_F(Writer, ASavedKeyThatIsALinkOrLiesBehindOneWritesNothing)
{
    const std::wstring link = Saved + L"Link";
    user_links = {link};
    ASSERT_TRUE(Registry_Link::Plant(link, Saved));
    ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, link + L"\\a"));
    const std::wstring paths[] = {link, link + L"\\a"};
    for (const std::wstring &path : paths) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        Reg_File_Writer writer;
        bool whole = false;
        const std::wstring text = Write(HKEY_CURRENT_USER, path, whole, &writer);
        EXPECT_TRUE(whole) << "a link holds nothing of its own to keep";
        EXPECT_EQ(1, writer.Links_Left_Out());
        EXPECT_EQ(std::wstring(Reg_File_Writer::Header_Text()), text);
    }
}

TEST_F(Writer, ALinkInsideTheMachinesHiveIsLeftOut)
{
    const std::wstring &machine_saved = Machine_Saved;
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, machine_saved, L"own", L"1"));
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, Machine_Secret, L"Password", L"admins-only-secret"));
    machine_links = {machine_saved + L"\\Run"};
    ASSERT_TRUE(Registry_Link::Plant_In_Machine(machine_links[0], Machine_Secret));
    bool whole = false;
    const std::wstring text = Write(HKEY_LOCAL_MACHINE, machine_saved, whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ((std::set<std::wstring>{L"[HKEY_LOCAL_MACHINE\\" + machine_saved + L"]"}), Headers(text));
    EXPECT_EQ(0u, Occurrences(text, L"admins-only-secret"));
}

// Deeper than the stack of a walk that recursed once a level would hold.
TEST_F(Writer, ATreeOfThousandsOfLevelsIsWrittenWhole)
{
    const int depth = 4000;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, (Saved + L"\\a").c_str(), 0, KEY_ALL_ACCESS, &key));
    key = RegistryFixture::Make_Chain(key, L"d", depth);
    ASSERT_NE(nullptr, key);
    const DWORD one = 1;
    RegSetValueExW(key, L"deepest", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), sizeof(one));
    RegCloseKey(key);

    Reg_File_Writer writer;
    bool whole = false;
    const std::wstring text = Write(HKEY_CURRENT_USER, Saved, whole, &writer);
    EXPECT_TRUE(whole);
    EXPECT_EQ(depth + 2, writer.Keys_Begun());
    EXPECT_EQ(static_cast<size_t>(depth + 2), Headers(text).size());
    EXPECT_EQ(1u, Occurrences(text, L"\"deepest\"=dword:00000001"));
}

// The user's hive through the page's road against the registry editor's export of it: the
// same keys, and the hive's last key with all its values.
TEST_F(Writer, AWholeHiveHoldsTheKeysTheEditorExports)
{
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Last, L"a", L"first"));
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, Last, L"b", 7));
    std::vector<BYTE> bulk(300, 0xab);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, Last.c_str(), L"c", REG_BINARY, bulk.data(),
                                             static_cast<DWORD>(bulk.size())));
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ARegistry registry;
    std::atomic<bool> run(true);
    ASSERT_EQ(0, registry.Export_Hives(window, HIVE_BIT_CURRENT_USER | HIVE_BIT_CLASSES_ROOT | HIVE_BIT_LOCAL_MACHINE,
                                       folder.c_str(), &run));
    EXPECT_EQ(HIVE_FAILURE_NONE, registry.Export_Failure(HIVE_BIT_CURRENT_USER));
    DestroyWindow(window);
    const std::wstring ours = TestPaths::Read_Utf16_File(folder + L"\\HKEY_CURRENT_USER.reg");
    const std::wstring theirs_file = folder + L"\\editor.reg";
    ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/E \"" + theirs_file + L"\" HKEY_CURRENT_USER"));
    const std::wstring theirs = TestPaths::Read_Utf16_File(theirs_file);
    EXPECT_EQ(0u, ours.find(std::wstring(Reg_File_Writer::Header_Text()) + L"\r\n[HKEY_CURRENT_USER]\r\n"));
    EXPECT_EQ(Headers(theirs), Headers(ours));
    const std::wstring last = L"\r\n[HKEY_CURRENT_USER\\" + Last + L"]\r\n\"a\"=\"first\"\r\n\"b\"=dword:00000007\r\n\"c\"=hex:ab,";
    EXPECT_NE(std::wstring::npos, ours.find(last));

    // the machine's hive, whose links (Wine keeps some below Wow6432Node) the editor follows
    // and the writer leaves out: every key of the writer's is one of the editor's
    const std::wstring machine_file = folder + L"\\editor machine.reg";
    ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/E \"" + machine_file + L"\" HKEY_LOCAL_MACHINE"));
    const std::set<std::wstring> machine_theirs = Headers(TestPaths::Read_Utf16_File(machine_file));
    const std::set<std::wstring> machine_ours = Headers(TestPaths::Read_Utf16_File(folder + L"\\HKEY_LOCAL_MACHINE.reg"));
    EXPECT_GT(machine_ours.size(), 1000u);
    for (const std::wstring &header : machine_ours)
        EXPECT_TRUE(machine_theirs.count(header)) << testing::PrintToString(header);

    // the classes file keeps its name and holds the machine's classes
    const std::wstring classes = TestPaths::Read_Utf16_File(folder + L"\\HKEY_CLASSES_ROOT.reg");
    EXPECT_EQ(0u, classes.find(std::wstring(Reg_File_Writer::Header_Text()) +
                               L"\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]\r\n"));
    EXPECT_EQ(0u, Occurrences(classes, L"[HKEY_CURRENT_USER"));
    EXPECT_EQ(0u, Occurrences(classes, L"[HKEY_CLASSES_ROOT"));
}

// A write that fails for want of room fails the file, though every write after it has room:
// the file would have a gap in its middle.
TEST_F(Writer, AWriteThatFailsOnceFailsTheWholeFile)
{
    // larger than the pieces the writer puts on the disk, so that writes follow the failed one
    std::vector<BYTE> bulk(512 * 1024, 0x5a);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, (Saved + L"\\a").c_str(), L"bulk", REG_BINARY,
                                             bulk.data(), static_cast<DWORD>(bulk.size())));
    {
        // the automatic backup's road
        Briefly_Full_Volume volume(2);
        ARegistry registry;
        registry.Create_Reg_File((folder + L"\\auto.reg").c_str());
        registry.Write_Key(HKEY_CURRENT_USER, Saved.c_str(), nullptr, nullptr, nullptr);
        EXPECT_FALSE(registry.Close_Reg_File());
        EXPECT_TRUE(registry.File_Write_Failed());
    }
    {
        // the hive backup's road
        ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Last));
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, Last.c_str(), L"bulk", REG_BINARY, bulk.data(),
                                                 static_cast<DWORD>(bulk.size())));
        Briefly_Full_Volume volume(2);
        HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ARegistry registry;
        std::atomic<bool> run(true);
        EXPECT_EQ(HIVE_BIT_CURRENT_USER, registry.Export_Hives(window, HIVE_BIT_CURRENT_USER, folder.c_str(), &run));
        EXPECT_EQ(HIVE_FAILURE_DISK_FULL, registry.Export_Failure(HIVE_BIT_CURRENT_USER));
        DestroyWindow(window);
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\HKEY_CURRENT_USER.reg").c_str()))
            << "a part of the hive was left behind";
    }
}

// A file the writer wrote imports with the registry editor to the same keys and values.
TEST_F(Writer, TheRegistryEditorImportsWhatTheWriterWrote)
{
    const DWORD seven = 7;
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, (Saved + L"\\a\\b").c_str(), L"d", REG_DWORD, &seven,
                                             sizeof(seven)));
    const RegistryFixture::Snapshot before = RegistryFixture::Take(HKEY_CURRENT_USER, Saved);
    bool whole = false;
    Write(HKEY_CURRENT_USER, Saved, whole);
    ASSERT_TRUE(whole);
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Saved);
    ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/S \"" + folder + L"\\tree.reg\""));
    const RegistryFixture::Snapshot after = RegistryFixture::Take(HKEY_CURRENT_USER, Saved);
    EXPECT_EQ(before.keys, after.keys);
}
