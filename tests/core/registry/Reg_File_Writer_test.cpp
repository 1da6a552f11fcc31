// The writer of every backup file: links left out and never followed, a tree deeper than
// any recursion would go, whole hives as the registry editor writes them, and a write that
// fails once fails the whole file even when the volume has room again.

#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "ARegistry.h"
#include "Child_Test.h"
#include "Full_Volume.h"
#include "Planted_Registry.h"
#include "RegistryFixture.h"
#include "Counted_Registry.h"
#include "Registry_Link.h"
#include "Reg_File_Writer.h"
#include "Registry_Without_Links.h"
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
        EXPECT_EQ(std::wstring(Reg_File_Writer::Header_Text()) + L"\r\n", text);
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

// Deeper than the stack of a walk that recursed once a level would hold; in a child of its
// own, as an overflowed stack can end a program with 0 and no word.
TEST_F(Writer, ATreeOfThousandsOfLevelsIsWrittenWhole)
{
    if (Child_Test::Ran_In_Child())
        return;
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
    ARegistry registry;
    std::atomic<bool> run(true);
    ASSERT_EQ(0, registry.Export_Hives(HIVE_BIT_CURRENT_USER | HIVE_BIT_CLASSES_ROOT | HIVE_BIT_LOCAL_MACHINE,
                                       folder.c_str(), &run));
    EXPECT_EQ(HIVE_FAILURE_NONE, registry.Export_Failure(HIVE_BIT_CURRENT_USER));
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
        ARegistry registry;
        std::atomic<bool> run(true);
        EXPECT_EQ(HIVE_BIT_CURRENT_USER, registry.Export_Hives(HIVE_BIT_CURRENT_USER, folder.c_str(), &run));
        EXPECT_EQ(HIVE_FAILURE_DISK_FULL, registry.Export_Failure(HIVE_BIT_CURRENT_USER));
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

namespace {
// HKCU\parent\name made by its count (a NUL in it kept), with the REG_SZ "own" and the
// DWORD 1 under value_name, also by its count
bool Make_Counted_Key(const std::wstring &parent, const std::wstring &name, const wchar_t *own,
                      const std::wstring &value_name)
{
    HKEY key = Counted_Registry::Make_Key(HKEY_CURRENT_USER, parent, name);
    if (!key)
        return false;
    const DWORD one = 1;
    const bool set =
        Counted_Registry::Set_Text(key, L"own", own) && Counted_Registry::Set_Value(key, value_name, REG_DWORD, &one, 4);
    RegCloseKey(key);
    return set;
}

// A tree removed when the object goes, a link in it first (a delete of the tree would follow it).
struct Tree_Gone {
    HKEY root;
    std::wstring path;
    std::wstring link;
    ~Tree_Gone()
    {
        if (!link.empty())
            Registry_Link::Remove(link, root);
        RegistryFixture::Delete_Tree(root, path);
    }
};
} // namespace

// A plain key anyone gave a REG_LINK "SymbolicLinkValue" is no link: it and all below it are
// in the file, that value as a value; the real link beside it still writes nothing.
TEST_F(Writer, AKeyThatOnlyClaimsToBeALinkIsWrittenWhole)
{
    const std::wstring fake = Saved + L"\\Fake";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, fake + L"\\inner", L"below", L"kept below"));
    const std::wstring target = Registry_Link::Native_User_Path(Saved + L"\\a");
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, fake.c_str(), L"SymbolicLinkValue", REG_LINK,
                                             target.c_str(), static_cast<DWORD>(target.size() * sizeof(wchar_t))));
    user_links = {Saved + L"\\Secret"};
    ASSERT_TRUE(Registry_Link::Plant(user_links[0], Saved + L"\\a"));

    Reg_File_Writer writer;
    bool whole = false;
    const std::wstring text = Write(HKEY_CURRENT_USER, Saved, whole, &writer);
    EXPECT_TRUE(whole);
    EXPECT_EQ(1, writer.Links_Left_Out());
    EXPECT_EQ((std::set<std::wstring>{L"[HKEY_CURRENT_USER\\" + Saved + L"]", L"[HKEY_CURRENT_USER\\" + Saved + L"\\a]",
                                      L"[HKEY_CURRENT_USER\\" + fake + L"]",
                                      L"[HKEY_CURRENT_USER\\" + fake + L"\\inner]"}),
              Headers(text));
    EXPECT_EQ(1u, Occurrences(text, L"\"SymbolicLinkValue\"=hex(6):5c,00,52,00"));
    EXPECT_EQ(1u, Occurrences(text, L"\"below\"=\"kept below\""));
}

// Names are the registry's by their counts: a key and a value whose names hold a NUL are
// written whole under their own names, never as the key of the name cut there; a tree to
// start at such a path is refused, not cut.
TEST_F(Writer, NamesWithANulAreWrittenWholeNeverCut)
{
    const std::wstring whole_name(L"K\0X", 3), value_name(L"v\0w", 3);
    ASSERT_TRUE(Make_Counted_Key(Saved, whole_name, L"whole", value_name));
    ASSERT_TRUE(Make_Counted_Key(Saved, L"K", L"cut", L"plain"));
    struct Gone {
        ~Gone()
        {
            Counted_Registry::Delete_Key(HKEY_CURRENT_USER, Saved, std::wstring(L"K\0X", 3));
            Counted_Registry::Delete_Key(HKEY_CURRENT_USER, Saved, L"K");
        }
    } gone;
    Reg_File_Writer writer;
    bool whole = false;
    const std::wstring text = Write(HKEY_CURRENT_USER, Saved, whole, &writer);
    EXPECT_TRUE(whole);
    const std::wstring section = L"\r\n[HKEY_CURRENT_USER\\" + Saved + L"\\" + whole_name + L"]\r\n\"own\"=\"whole\"\r\n\"" +
                                 value_name + L"\"=dword:00000001\r\n";
    EXPECT_EQ(1u, Occurrences(text, section));
    EXPECT_EQ(1u, Occurrences(text, L"\"own\"=\"cut\""));
    EXPECT_EQ(1u, Occurrences(text, L"\"own\"=\"whole\""));

    const std::wstring below = Write(HKEY_CURRENT_USER, Saved + L"\\" + whole_name, whole);
    EXPECT_FALSE(whole);
    // nothing but the header and the blank line a file ends with
    EXPECT_EQ(std::wstring(Reg_File_Writer::Header_Text()) + L"\r\n", below);
}

// What its access list refuses (as the system's own keys are refused to an administrator)
// is in a whole hive's file by its name alone, counted, and the rest of the tree follows; the
// automatic backup's writer takes it as a tree it could not read.
TEST_F(Writer, AKeyItsAccessListRefusesIsItsNameAloneInAHiveBackupOnly)
{
    const std::wstring closed = Saved + L"\\Closed";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, closed, L"secret", L"never read"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, closed + L"\\below", L"secret", L"never read"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Saved + L"\\z", L"after", L"written"));
    RegistryFixture::Locked_Key locked(HKEY_CURRENT_USER, closed, L"D:P(D;;KA;;;WD)");
    ASSERT_TRUE(locked.locked);
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "a hive backup" : "the automatic backup");
        Reg_File_Writer writer;
        writer.Keep_Closed_Keys(keep);
        bool whole = false;
        const std::wstring text = Write(HKEY_CURRENT_USER, Saved, whole, &writer);
        EXPECT_EQ(keep, whole);
        EXPECT_EQ(keep ? 1 : 0, static_cast<int>(writer.Closed_Keys().size()));
        EXPECT_EQ(1u, Occurrences(text, L"\r\n[HKEY_CURRENT_USER\\" + closed + L"]\r\n"));
        EXPECT_EQ(0u, Occurrences(text, L"never read"));
        EXPECT_EQ(1u, Occurrences(text, L"\"after\"=\"written\""));
    }
    // a tree that starts at it
    Reg_File_Writer writer;
    writer.Keep_Closed_Keys(true);
    bool whole = false;
    const std::wstring text = Write(HKEY_CURRENT_USER, closed, whole, &writer);
    EXPECT_TRUE(whole);
    EXPECT_EQ(1, static_cast<int>(writer.Closed_Keys().size()));
    EXPECT_EQ(std::wstring(Reg_File_Writer::Header_Text()) + L"\r\n[HKEY_CURRENT_USER\\" + closed + L"]\r\n\r\n", text);
}

// Windows keeps the user's classes in a hive of their own behind its link
// HKCU\Software\Classes: they are written from there under the link's name, wherever the link
// stands in the tree, in HKEY_USERS as well, and below it again no link is followed.
TEST_F(Writer, TheUsersClassesAreWrittenFromTheirOwnHiveUnderTheLinksName)
{
    Registry_Link::Windows_Classes_Layout layout;
    ASSERT_TRUE(layout.Made());
    ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"Software\\Classes", REG_OPTION_OPEN_LINK));
    const std::wstring hive_class = Registry_Link::Windows_Classes_Layout::Hive() + L"\\HkWriterClass.Test";
    Tree_Gone gone{HKEY_USERS, hive_class, hive_class + L"\\Loop"};
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_USERS, hive_class, nullptr, L"writer class"));
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_USERS, hive_class + L"\\shell\\open", L"verb", L"kept"));
    ASSERT_TRUE(Registry_Link::Plant_Native(HKEY_USERS, gone.link, Registry_Link::Native_User_Path(Saved)));
    std::wstring through;
    ASSERT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, L"Software\\Classes\\HkWriterClass.Test", nullptr, through));
    ASSERT_EQ(L"writer class", through) << "the link does not lead into the classes hive";

    const std::wstring sid = Registry_Link::User_Sid();
    struct Case {
        HKEY root;
        std::wstring path;
        std::wstring classes; // the link's name in the file
    } cases[] = {
        {HKEY_CURRENT_USER, L"Software", L"HKEY_CURRENT_USER\\Software\\Classes"},
        {HKEY_USERS, sid + L"\\Software", L"HKEY_USERS\\" + sid + L"\\Software\\Classes"},
        {HKEY_CURRENT_USER, L"Software\\Classes", L"HKEY_CURRENT_USER\\Software\\Classes"},
        {HKEY_CURRENT_USER, L"Software\\Classes\\HkWriterClass.Test", L"HKEY_CURRENT_USER\\Software\\Classes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        Reg_File_Writer writer;
        bool whole = false;
        const std::wstring text = Write(c.root, c.path, whole, &writer);
        EXPECT_TRUE(whole);
        EXPECT_EQ(1, writer.Links_Left_Out()) << "the user's own link below the classes";
        const std::wstring key = L"[" + c.classes + L"\\HkWriterClass.Test]";
        EXPECT_EQ(1u, Occurrences(text, L"\r\n" + key + L"\r\n@=\"writer class\"\r\n"));
        EXPECT_EQ(1u, Occurrences(text, L"\r\n[" + c.classes + L"\\HkWriterClass.Test\\shell\\open]\r\n\"verb\"=\"kept\"\r\n"));
        EXPECT_EQ(0u, Occurrences(text, L"HkWriterClass.Test\\Loop"));
    }
}

// A link planted in the place of the user's classes, into the machine's hive, is no link of
// the system's: wherever the tree starts, nothing of what it leads to is in the file, and it
// is told as a link left out.
TEST_F(Writer, ALinkPlantedAtTheUsersClassesIsWrittenAsNothing)
{
    const std::wstring victim = L"SOFTWARE\\HkWriterClassesVictim";
    Tree_Gone gone{HKEY_LOCAL_MACHINE, victim, L""};
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_LOCAL_MACHINE, victim + L"\\HkWriterMachineKey", L"v", L"the machine's"));
    Registry_Link::Key_Aside aside(L"Software\\Classes");
    ASSERT_TRUE(Registry_Link::Plant_Into_Machine(L"Software\\Classes", victim));
    ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"Software\\Classes\\HkWriterMachineKey"))
        << "the link does not lead";
    const std::wstring sid = Registry_Link::User_Sid();
    const struct Case {
        HKEY root;
        std::wstring path;
    } cases[] = {
        {HKEY_CURRENT_USER, L"Software"},
        {HKEY_USERS, sid + L"\\Software"},
        {HKEY_CURRENT_USER, L"Software\\Classes"},
        {HKEY_CURRENT_USER, L"Software\\Classes\\HkWriterMachineKey"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        Reg_File_Writer writer;
        bool whole = false;
        const std::wstring text = Write(c.root, c.path, whole, &writer);
        EXPECT_TRUE(whole);
        EXPECT_EQ(1, writer.Links_Left_Out());
        EXPECT_EQ(0u, Occurrences(text, L"HkWriterMachineKey"));
        EXPECT_EQ(0u, Occurrences(text, L"the machine's"));
    }
}
