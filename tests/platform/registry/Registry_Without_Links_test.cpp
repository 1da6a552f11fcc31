#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>
#include "Child_Test.h"
#include "Counted_Registry.h"
#include "RegistryFixture.h"
#include "Registry_Key.h"
#include "Registry_Names.h"
#include "Registry_Link.h"
#include "Registry_Without_Links.h"

namespace {
const std::wstring Root = L"Software\\HivekeeperTest\\WithoutLinks";
const std::wstring Victim = Root + L"\\victim";
const std::wstring Plain = Root + L"\\plain";
// a link in a key's place, leading into the victim
const std::wstring Link = Root + L"\\link";

// Beside the test: plain\inner, a victim with a value and a subkey inner, and the link.
class WithoutLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        TearDown();
        ASSERT_TRUE(Registry_Link::Plant_Dword(Plain + L"\\inner", L"kept", 1));
        ASSERT_TRUE(Registry_Link::Plant_Dword(Victim, L"kept", 1));
        ASSERT_TRUE(Registry_Link::Plant_Dword(Victim + L"\\inner", L"kept", 1));
        ASSERT_TRUE(Registry_Link::Plant(Link, Victim));
        ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Link + L"\\inner")) << "the link does not lead";
    }
    void TearDown() override
    {
        for (const std::wstring &link : {Link, Plain + L"\\below"})
            Registry_Link::Remove(link);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Root);
    }
    // the victim as it was planted
    static void Expect_Victim_Whole()
    {
        for (const std::wstring &key : {Victim, Victim + L"\\inner"})
            EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"kept", RRF_RT_REG_DWORD, nullptr,
                                                  nullptr, nullptr))
                << "changed through the link";
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Victim.c_str(), 0, KEY_READ, &key));
        DWORD subkeys = 0, values = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(key);
        EXPECT_EQ(subkeys, 1u) << "a key was made through the link";
        EXPECT_EQ(values, 1u) << "a value was written through the link";
    }
    static bool Link_Stays() { return RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Link, REG_OPTION_OPEN_LINK); }
    // a key held before a call, which the call must close and leave only its own answer in
    static Registry_Key Held_Before()
    {
        Registry_Key key;
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Root.c_str(), 0, KEY_READ, key.Receive()));
        return key;
    }
};
}

// A link in the key's place or on the way is met, never followed; a missing level, and a
// path the system would read otherwise, open nothing.
TEST_F(WithoutLinks, OpenTakesEveryLevelAsItself)
{
    struct Case {
        HKEY root;
        std::wstring path;
        LONG result;
    } cases[] = {
        {HKEY_CURRENT_USER, Plain + L"\\inner", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, Plain + L"\\inner\\", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, Link, Registry_Without_Links::LINK_MET},
        {HKEY_CURRENT_USER, Link + L"\\inner", Registry_Without_Links::LINK_MET},
        {HKEY_CURRENT_USER, Root + L"\\missing\\inner", ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, L"", ERROR_BADKEY},
        {HKEY_CURRENT_USER, L"\\" + Plain, ERROR_BADKEY},
        {HKEY_CURRENT_USER, Root + L"\\\\plain", ERROR_BADKEY},
        // the system's own links: the way through them opens, they themselves never do
        {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control", ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet", Registry_Without_Links::LINK_MET},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        Registry_Key key = Held_Before();
        EXPECT_EQ(Registry_Without_Links::Open(c.root, c.path.c_str(), KEY_READ, key), c.result);
        EXPECT_EQ(key.Get() != nullptr, c.result == ERROR_SUCCESS);
    }
}

// A link is what the registry follows, not what a key claims: a plain key anyone gave a
// REG_LINK "SymbolicLinkValue" is walked, opened below and made in as any other, while a
// real link is still refused, also one that leads nowhere.
TEST_F(WithoutLinks, ALinkKeyIsKnownAsOneAndAKeyThatOnlyClaimsItIsNot)
{
    const std::wstring fake = Root + L"\\fake", dangling = Root + L"\\dangling";
    ASSERT_TRUE(Registry_Link::Plant_Dword(fake + L"\\inner", L"kept", 1));
    const std::wstring target = Registry_Link::Native_User_Path(Victim);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, fake.c_str(), L"SymbolicLinkValue", REG_LINK,
                                             target.c_str(), static_cast<DWORD>(target.size() * sizeof(wchar_t))));
    ASSERT_TRUE(Registry_Link::Plant(dangling, Root + L"\\missing"));
    struct Case {
        std::wstring path;
        bool link;
    } cases[] = {{Link, true}, {dangling, true}, {Plain, false}, {fake, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegOpenKeyExW(HKEY_CURRENT_USER, c.path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &key));
        EXPECT_EQ(Registry_Without_Links::Is_Link(key), c.link);
        Registry_Key below;
        // a level below a key the walk took as no link
        if (!c.link)
            EXPECT_EQ(Registry_Without_Links::Create_Level(key, L"inner", KEY_READ, below), ERROR_SUCCESS);
        RegCloseKey(key);
        const LONG expected = c.link ? Registry_Without_Links::LINK_MET : ERROR_SUCCESS;
        EXPECT_EQ(Registry_Without_Links::Open(HKEY_CURRENT_USER, (c.path + L"\\inner").c_str(), KEY_READ, below),
                  expected);
        EXPECT_EQ(Registry_Without_Links::Create(HKEY_CURRENT_USER, (c.path + L"\\made").c_str(), KEY_READ, below),
                  expected);
    }
    Expect_Victim_Whole();
    Registry_Link::Remove(dangling);
}

namespace {
using Create_Key = LONG(NTAPI *)(HANDLE *, ACCESS_MASK, void *, ULONG, void *, ULONG, ULONG *);
using Delete_Key = LONG(NTAPI *)(HANDLE);

struct Counted_Name {
    UNICODE_STRING text;
    explicit Counted_Name(const std::wstring &name)
    {
        text.Buffer = const_cast<wchar_t *>(name.data());
        text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    }
};

// parent\name made by its count (a NUL in it kept), with one REG_SZ value "own" = own
bool Make_Counted(HKEY parent, const std::wstring &name, const wchar_t *own)
{
    static const auto create_key = reinterpret_cast<Create_Key>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateKey")));
    Counted_Name counted(name);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &counted.text, OBJ_CASE_INSENSITIVE, parent, nullptr);
    HANDLE key = nullptr;
    if (create_key(&key, KEY_ALL_ACCESS, &attributes, 0, nullptr, 0, nullptr) < 0)
        return false;
    LONG set = RegSetValueExW(static_cast<HKEY>(key), L"own", 0, REG_SZ, reinterpret_cast<const BYTE *>(own),
                              static_cast<DWORD>((wcslen(own) + 1) * sizeof(wchar_t)));
    RegCloseKey(static_cast<HKEY>(key));
    return set == ERROR_SUCCESS;
}

void Delete_Counted(HKEY parent, const std::wstring &name)
{
    static const auto delete_key = reinterpret_cast<Delete_Key>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    Registry_Key key;
    if (Registry_Without_Links::Open_Counted_Level(parent, name.data(), name.size(), DELETE, false, key) ==
        ERROR_SUCCESS)
        delete_key(key.Get());
}

std::wstring Own_Value(HKEY key)
{
    wchar_t text[64] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (RegGetValueW(key, nullptr, L"own", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return L"<none>";
    return text;
}
}

// A name is the registry's by its count: "A<NUL>B" opens as itself, never as "A", below an
// open key and below a predefined root alike (its 32 bits widened either way, as the system
// takes it); without such a NUL the name opens as before.
TEST_F(WithoutLinks, ALevelOpensByItsWholeCountedName)
{
    const std::wstring nul_name(L"HkCounted\0B", 11), cut = L"HkCounted";
    HKEY plain = nullptr, user = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Plain.c_str(), 0, KEY_ALL_ACCESS, &plain));
    ASSERT_EQ(ERROR_SUCCESS, RegOpenCurrentUser(KEY_ALL_ACCESS, &user));
    struct Case {
        HKEY made_in;
        HKEY opened_from;
    } cases[] = {{plain, plain},
                 {user, HKEY_CURRENT_USER},
                 {user, reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u))}};
    for (const Case &c : cases) {
        ASSERT_TRUE(Make_Counted(c.made_in, nul_name, L"whole"));
        ASSERT_TRUE(Make_Counted(c.made_in, cut, L"cut"));
        for (const std::wstring &name : {nul_name, cut}) {
            Registry_Key key;
            ASSERT_EQ(ERROR_SUCCESS, Registry_Without_Links::Open_Counted_Level(c.opened_from, name.data(),
                                                                                name.size(), KEY_READ, false, key));
            EXPECT_EQ(name == cut ? L"cut" : L"whole", Own_Value(key.Get()));
        }
        Registry_Key missing;
        const std::wstring other(L"HkCounted\0C", 11);
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, Registry_Without_Links::Open_Counted_Level(
                                            c.opened_from, other.data(), other.size(), KEY_READ, false, missing));
        Delete_Counted(c.made_in, nul_name);
        Delete_Counted(c.made_in, cut);
    }
    // as itself unless asked to follow
    HKEY root_key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Root.c_str(), 0, KEY_READ, &root_key));
    for (bool follow : {false, true}) {
        Registry_Key key;
        ASSERT_EQ(ERROR_SUCCESS, Registry_Without_Links::Open_Counted_Level(root_key, L"link", 4, KEY_READ, follow, key));
        EXPECT_EQ(!follow, Registry_Without_Links::Is_Link(key.Get()));
    }
    RegCloseKey(root_key);
    RegCloseKey(user);
    RegCloseKey(plain);
}

// The links the system keeps, by their places; any other place is no such link.
TEST(System_Links, AreKnownByTheirPlaces)
{
    struct Case {
        HKEY root;
        const wchar_t *path;
        bool system;
    } cases[] = {
        {HKEY_CURRENT_USER, L"Software\\Classes", true},
        {HKEY_CURRENT_USER, L"SOFTWARE\\classes", true},
        {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet", true},
        {HKEY_USERS, L"S-1-5-21-1-2-3-1001\\Software\\Classes", true},
        {HKEY_USERS, L".DEFAULT\\Software\\Classes", true},
        {HKEY_CURRENT_USER, L"Software\\Classes\\Sub", false},
        {HKEY_CURRENT_USER, L"Software", false},
        {HKEY_LOCAL_MACHINE, L"Software\\Classes", false},
        {HKEY_USERS, L"Software\\Classes", false},
        {HKEY_USERS, L"\\Software\\Classes", false},
        {HKEY_USERS, L"S-1-5-21-1-2-3-1001_Classes\\Software\\Classes", false},
        {HKEY_USERS, L"S-1-5-21-1-2-3-1001\\Software\\Classes\\Sub", false},
        {HKEY_CURRENT_USER, L"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.system, Registry_Without_Links::Is_System_Link_Path(c.root, c.path))
            << std::string(c.path, c.path + wcslen(c.path));
    // the levels a walk opens at once, from the path's start
    EXPECT_EQ(3u, Registry_Without_Links::System_Link_Depth(HKEY_USERS, {L"S-1-5-21-1", L"Software", L"Classes", L"x"}));
    EXPECT_EQ(2u, Registry_Without_Links::System_Link_Depth(HKEY_CURRENT_USER, {L"Software", L"Classes", L"x"}));
    EXPECT_EQ(0u, Registry_Without_Links::System_Link_Depth(HKEY_CURRENT_USER, {L"Software", L"x", L"Classes"}));
    EXPECT_EQ(0u, Registry_Without_Links::System_Link_Depth(HKEY_USERS, {L"S-1-5-21-1", L"Software"}));
}

// What is made and written goes where the path names, or nowhere.
TEST_F(WithoutLinks, NothingIsMadeOrWrittenThroughALink)
{
    const DWORD one = 1;
    for (const std::wstring &path : {Link, Link + L"\\inner", Link + L"\\made", Link + L"\\inner\\made"}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        Registry_Key key = Held_Before();
        EXPECT_EQ(Registry_Without_Links::Create(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, key),
                  Registry_Without_Links::LINK_MET);
        EXPECT_EQ(key.Get(), nullptr);
        EXPECT_EQ(Registry_Without_Links::Set_Value(HKEY_CURRENT_USER, path.c_str(), L"written", REG_DWORD, &one,
                                                    sizeof(one)),
                  Registry_Without_Links::LINK_MET);
    }
    Expect_Victim_Whole();

    Registry_Key key;
    ASSERT_EQ(ERROR_SUCCESS,
              Registry_Without_Links::Create(HKEY_CURRENT_USER, (Plain + L"\\new\\deeper").c_str(), KEY_READ, key));
    key.Close();
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Plain + L"\\new\\deeper"));
    EXPECT_EQ(ERROR_SUCCESS, Registry_Without_Links::Set_Value(HKEY_CURRENT_USER, (Plain + L"\\inner").c_str(),
                                                               L"written", REG_DWORD, &one, sizeof(one)));
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, (Plain + L"\\inner").c_str(), L"written",
                                          RRF_RT_REG_DWORD, nullptr, nullptr, nullptr));
}

// A tree deleted whole: a link inside goes as itself, and what it leads to stays.
TEST_F(WithoutLinks, ALinkInsideADeletedTreeGoesAsItself)
{
    ASSERT_TRUE(Registry_Link::Plant(Plain + L"\\below", Victim));
    EXPECT_EQ(ERROR_SUCCESS, Registry_Without_Links::Delete_Tree(HKEY_CURRENT_USER, Plain.c_str()));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Plain, REG_OPTION_OPEN_LINK));
    Expect_Victim_Whole();
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Registry_Without_Links::Delete_Tree(HKEY_CURRENT_USER, Plain.c_str()));
}

// A link in the place of the tree or on the way to it deletes nothing: not the link, not
// what it leads to.
TEST_F(WithoutLinks, ATreeBehindALinkIsNotDeleted)
{
    for (const std::wstring &path : {Link, Link + L"\\inner"}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_EQ(Registry_Without_Links::Delete_Tree(HKEY_CURRENT_USER, path.c_str()),
                  Registry_Without_Links::LINK_MET);
        EXPECT_TRUE(Link_Stays());
    }
    Expect_Victim_Whole();
}

// One key deleted: a link in its place goes itself, what it leads to stays; a link on the
// way deletes nothing.
TEST_F(WithoutLinks, ALinkKeyIsDeletedAsItselfAndOneOnTheWayDeletesNothing)
{
    EXPECT_EQ(Registry_Without_Links::Delete_Key(HKEY_CURRENT_USER, (Link + L"\\inner").c_str()),
              Registry_Without_Links::LINK_MET);
    EXPECT_TRUE(Link_Stays());
    Expect_Victim_Whole();
    EXPECT_EQ(Registry_Without_Links::Delete_Key(HKEY_CURRENT_USER, Link.c_str()), ERROR_SUCCESS);
    EXPECT_FALSE(Link_Stays());
    Expect_Victim_Whole();
}

TEST_F(WithoutLinks, AValueBehindALinkIsNotDeleted)
{
    for (const std::wstring &path : {Link, Link + L"\\inner"})
        EXPECT_EQ(Registry_Without_Links::Delete_Value(HKEY_CURRENT_USER, path.c_str(), L"kept"),
                  Registry_Without_Links::LINK_MET);
    Expect_Victim_Whole();
    const std::wstring inner = Plain + L"\\inner";
    EXPECT_EQ(ERROR_SUCCESS, Registry_Without_Links::Delete_Value(HKEY_CURRENT_USER, inner.c_str(), L"kept"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Registry_Without_Links::Delete_Value(HKEY_CURRENT_USER, inner.c_str(), L"kept"));
}

// A name or path holding a NUL, which the system's calls would cut into another name, is
// refused whole by every call: nothing opened, made, written or deleted, and the cut name
// left as it was.
TEST_F(WithoutLinks, ANameHoldingANulIsRefusedNeverCut)
{
    const std::wstring nul(1, L'\0');
    const std::wstring cut_path = Plain + nul + L"\\inner";       // read as Plain
    const std::wstring made_path = Plain + L"\\made" + nul + L"x"; // read as Plain\made
    const std::wstring cut_value = std::wstring(L"kept") + nul + L"x";
    const DWORD two = 2;
    Registry_Key key = Held_Before();
    struct Row {
        const char *what;
        LONG result;
        LONG expected;
    };
    HKEY plain = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Plain.c_str(), 0, KEY_ALL_ACCESS, &plain));
    const Row rows[] = {
        {"Open", Registry_Without_Links::Open(HKEY_CURRENT_USER, cut_path, KEY_READ, key), ERROR_BADKEY},
        {"Create", Registry_Without_Links::Create(HKEY_CURRENT_USER, made_path, KEY_READ, key), ERROR_BADKEY},
        {"Create_Level", Registry_Without_Links::Create_Level(plain, L"made" + nul + L"x", KEY_READ, key),
         ERROR_BADKEY},
        {"Set_Value of a path",
         Registry_Without_Links::Set_Value(HKEY_CURRENT_USER, Plain + nul + L"\\inner", L"kept", REG_DWORD, &two, 4),
         ERROR_BADKEY},
        {"Set_Value of a name",
         Registry_Without_Links::Set_Value(HKEY_CURRENT_USER, Plain + L"\\inner", cut_value, REG_DWORD, &two, 4),
         ERROR_INVALID_PARAMETER},
        {"Delete_Tree", Registry_Without_Links::Delete_Tree(HKEY_CURRENT_USER, Plain + nul + L"\\gone"), ERROR_BADKEY},
        {"Delete_Key", Registry_Without_Links::Delete_Key(HKEY_CURRENT_USER, Plain + L"\\inner" + nul + L"\\x"),
         ERROR_BADKEY},
        {"Delete_Value of a path",
         Registry_Without_Links::Delete_Value(HKEY_CURRENT_USER, Plain + L"\\inner" + nul + L"x", L"kept"),
         ERROR_BADKEY},
        {"Delete_Value of a name", Registry_Without_Links::Delete_Value(HKEY_CURRENT_USER, Plain + L"\\inner", cut_value),
         ERROR_INVALID_PARAMETER},
    };
    RegCloseKey(plain);
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, row.result) << row.what;
    EXPECT_EQ(nullptr, key.Get());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Plain + L"\\made"));
    DWORD kept = 0, size = sizeof(kept);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, (Plain + L"\\inner").c_str(), L"kept", RRF_RT_REG_DWORD,
                                          nullptr, &kept, &size));
    EXPECT_EQ(1u, kept);
    // the same names whole still work
    EXPECT_EQ(ERROR_SUCCESS, Registry_Without_Links::Delete_Value(HKEY_CURRENT_USER, Plain + L"\\inner", L"kept"));
}

// A level made by Create_Level or Create is taken as made; one that was there is still asked
// whether it is a link, and met as one.
TEST_F(WithoutLinks, ALevelThatWasThereIsStillAskedWhetherItIsALink)
{
    HKEY root = nullptr;
    Registry_Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Root.c_str(), 0, KEY_ALL_ACCESS, &root));
    EXPECT_EQ(Registry_Without_Links::LINK_MET,
              Registry_Without_Links::Create_Level(root, L"link", KEY_QUERY_VALUE | KEY_SET_VALUE, key));
    EXPECT_EQ(nullptr, key.Get());
    ASSERT_EQ(ERROR_SUCCESS, Registry_Without_Links::Create_Level(root, L"new", KEY_QUERY_VALUE | KEY_SET_VALUE, key));
    key.Close();
    ASSERT_EQ(ERROR_SUCCESS, Registry_Without_Links::Create_Level(root, L"new", KEY_QUERY_VALUE | KEY_SET_VALUE, key));
    key.Close();
    RegCloseKey(root);
    EXPECT_EQ(Registry_Without_Links::LINK_MET,
              Registry_Without_Links::Create(HKEY_CURRENT_USER, Link + L"\\made", KEY_QUERY_VALUE, key));
    Expect_Victim_Whole();
    EXPECT_TRUE(Link_Stays());
}

namespace {
std::vector<std::wstring> told;
void Keep_Told(const std::wstring &text)
{
    told.push_back(text);
}

// The shapes of a name the system's calls would cut at its NUL, each beside what it would be
// read as: itself again (<NUL>X, the empty name), another key (A<NUL>B beside A), or none (X<NUL>).
struct Cut_Shape {
    const char *shape;
    std::wstring name;
    const wchar_t *beside; // a plain key beside it, or null
};
const Cut_Shape Cut_Shapes[] = {{"<NUL>X", std::wstring(L"\0X", 2), nullptr},
                                {"A<NUL>B beside A", std::wstring(L"A\0B", 3), L"A"},
                                {"X<NUL>", std::wstring(L"X\0", 2), nullptr}};
const std::wstring Tree = Plain + L"\\tree";
const std::wstring Holder = Tree + L"\\holder";
}

// A deletion over a subkey whose name holds a NUL ends, deletes everything it can name, and
// leaves that subkey whole, with the keys on the way to it; the log names what stayed, and the
// answer says why the tree is not gone (no longer access denied). Run in a child, so a walk
// that never ends fails by its time rather than holding the suite.
TEST_F(WithoutLinks, ADeletionOverANameCutByANulEndsAndDeletesOnlyWhatItNames)
{
    if (Child_Test::Ran_In_Child(90000)) {
        // what a failed child left, taken away by its count before the fixture's tidying
        for (const Cut_Shape &c : Cut_Shapes)
            Counted_Registry::Delete_Key(HKEY_CURRENT_USER, Holder, c.name);
        return;
    }
    Registry_Names::Tell_To(&Keep_Told);
    for (const Cut_Shape &c : Cut_Shapes) {
        SCOPED_TRACE(c.shape);
        told.clear();
        ASSERT_TRUE(Registry_Link::Plant_Dword(Tree + L"\\plain\\inner", L"kept", 1));
        ASSERT_TRUE(Registry_Link::Plant_Dword(Holder + L"\\z", L"kept", 1));
        if (c.beside)
            ASSERT_TRUE(Registry_Link::Plant_Dword(Holder + L"\\" + c.beside + L"\\inner", L"kept", 1));
        HKEY made = Counted_Registry::Make_Key(HKEY_CURRENT_USER, Holder, c.name);
        ASSERT_NE(nullptr, made);
        ASSERT_TRUE(Counted_Registry::Set_Text(made, L"own", L"cut"));
        RegCloseKey(made);

        EXPECT_EQ(ERROR_BADKEY, Registry_Without_Links::Delete_Tree(HKEY_CURRENT_USER, Tree));
        HKEY holder = nullptr;
        Registry_Key left;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Holder.c_str(), 0, KEY_READ, &holder));
        EXPECT_EQ(ERROR_SUCCESS,
                  Registry_Without_Links::Open_Counted_Level(holder, c.name.data(), c.name.size(), KEY_READ, false, left));
        EXPECT_EQ(L"cut", Own_Value(left.Get()));
        left.Close();
        DWORD subkeys = 0;
        RegQueryInfoKeyW(holder, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(holder);
        EXPECT_EQ(1u, subkeys) << "what it could name is not all gone";
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Tree + L"\\plain"));
        ASSERT_EQ(1u, told.size());
        EXPECT_NE(std::wstring::npos, told[0].find(L"\\holder\\" + Registry_Without_Links::Shown(c.name)))
            << std::string(told[0].begin(), told[0].end());

        // once the name is gone, the rest goes too
        Counted_Registry::Delete_Key(HKEY_CURRENT_USER, Holder, c.name);
        EXPECT_EQ(ERROR_SUCCESS, Registry_Without_Links::Delete_Tree(HKEY_CURRENT_USER, Tree));
    }
    Registry_Names::Tell_To(nullptr);
}

// The user's classes are followed only into the user's own classes hive: a link planted in
// their place into the machine's hive, elsewhere in the user's hive, or into another user's
// classes is met as any link, by way of HKEY_CURRENT_USER and of the user's hive in
// HKEY_USERS alike; nothing is made, written or deleted where it leads.
TEST(System_Links, AreFollowedOnlyWhereTheSystemPointsThem)
{
    const std::wstring sid = Registry_Link::User_Sid();
    const std::wstring classes = L"Software\\Classes";
    struct Place {
        HKEY root;
        std::wstring path;
        std::wstring native;
    };
    const Place own = {HKEY_USERS, Registry_Link::Windows_Classes_Layout::Hive(),
                       L"\\Registry\\User\\" + Registry_Link::Windows_Classes_Layout::Hive()};
    const struct Row {
        const char *what;
        Place target;
        bool followed;
    } rows[] = {
        {"the user's classes hive, as Windows keeps it", own, true},
        {"the machine's hive", {HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkLinksVictim", L"\\Registry\\Machine\\SOFTWARE\\HkLinksVictim"},
         false},
        {"elsewhere in the user's hive", {HKEY_CURRENT_USER, L"Software\\HkLinksVictim", Registry_Link::Native_User_Path(L"Software\\HkLinksVictim")},
         false},
        {"another user's classes hive", {HKEY_USERS, L"S-1-5-21-7-7-7-1007_Classes", L"\\Registry\\User\\S-1-5-21-7-7-7-1007_Classes"},
         false},
    };
    const struct Road {
        HKEY root;
        std::wstring classes;
    } roads[] = {{HKEY_CURRENT_USER, classes}, {HKEY_USERS, sid + L"\\" + classes}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<Registry_Link::Windows_Classes_Layout> layout;
        std::unique_ptr<Registry_Link::Key_Aside> aside;
        if (row.followed) {
            layout.reset(new Registry_Link::Windows_Classes_Layout);
            ASSERT_TRUE(layout->Made());
        } else {
            aside.reset(new Registry_Link::Key_Aside(classes));
            ASSERT_TRUE(Registry_Link::Plant_Native(HKEY_CURRENT_USER, classes, row.target.native));
        }
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(road.classes.begin(), road.classes.end()));
            ASSERT_TRUE(RegistryFixture::Set_Text(row.target.root, row.target.path + L"\\HkLinksKeep", L"v", L"kept"));
            ASSERT_TRUE(RegistryFixture::Key_Exists(road.root, road.classes + L"\\HkLinksKeep")) << "the link does not lead";
            const LONG expected = row.followed ? ERROR_SUCCESS : Registry_Without_Links::LINK_MET;
            Registry_Key key;
            EXPECT_EQ(expected, Registry_Without_Links::Create(road.root, (road.classes + L"\\HkLinksMade").c_str(),
                                                               KEY_SET_VALUE, key));
            key.Close();
            const DWORD one = 1;
            EXPECT_EQ(expected, Registry_Without_Links::Set_Value(road.root, (road.classes + L"\\HkLinksKeep").c_str(),
                                                                  L"w", REG_DWORD, &one, sizeof(one)));
            EXPECT_EQ(expected, Registry_Without_Links::Delete_Tree(road.root, (road.classes + L"\\HkLinksKeep").c_str()));
            EXPECT_EQ(row.followed, RegistryFixture::Key_Exists(row.target.root, row.target.path + L"\\HkLinksMade"));
            EXPECT_EQ(!row.followed, RegistryFixture::Key_Exists(row.target.root, row.target.path + L"\\HkLinksKeep"));
            EXPECT_FALSE(RegistryFixture::Value_Exists(row.target.root, row.target.path + L"\\HkLinksKeep", L"w"));
            RegistryFixture::Delete_Tree(row.target.root, row.target.path + L"\\HkLinksMade");
            RegistryFixture::Delete_Tree(row.target.root, row.target.path + L"\\HkLinksKeep");
        }
        if (!row.followed)
            RegistryFixture::Delete_Tree(row.target.root, row.target.path);
    }
}
// The current control set is followed only into a numbered control set beside it: a link in
// its place that leads elsewhere in the machine's hive, or into a key whose name only begins
// as a numbered set's, is met as any link; nothing is made, written or deleted where it leads.
// (Wine keeps the set as a plain key, not as a link to ControlSet001: it is renamed aside as the
// link of Windows' would be, and comes back whatever the test did.)
TEST(System_Links, TheCurrentControlSetIsFollowedOnlyIntoANumberedSetBesideIt)
{
    const std::wstring set = L"SYSTEM\\CurrentControlSet";
    const std::wstring environment = set + L"\\Control\\Session Manager\\Environment";
    ASSERT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, environment, L"PATH"));
    const struct Row {
        const char *what;
        std::wstring target;
    } rows[] = {
        {"elsewhere in the machine's hive", L"SYSTEM\\HkLinksVictim"},
        {"a key whose name only begins as a numbered set's", L"SYSTEM\\ControlSet001X"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, row.target));
        {
            Registry_Link::Renamed_Aside aside(HKEY_LOCAL_MACHINE, set);
            ASSERT_TRUE(aside.Moved());
            ASSERT_TRUE(Registry_Link::Plant_In_Machine(set, row.target));
            ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_LOCAL_MACHINE, row.target + L"\\HkLinksKeep", L"v", L"kept"));
            ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, set + L"\\HkLinksKeep"))
                << "the link does not lead";
            Registry_Key key;
            EXPECT_EQ(Registry_Without_Links::LINK_MET,
                      Registry_Without_Links::Create(HKEY_LOCAL_MACHINE, (set + L"\\HkLinksMade").c_str(), KEY_SET_VALUE,
                                                     key));
            key.Close();
            const DWORD one = 1;
            EXPECT_EQ(Registry_Without_Links::LINK_MET,
                      Registry_Without_Links::Set_Value(HKEY_LOCAL_MACHINE, (set + L"\\HkLinksKeep").c_str(), L"w",
                                                        REG_DWORD, &one, sizeof(one)));
            EXPECT_EQ(Registry_Without_Links::LINK_MET,
                      Registry_Without_Links::Delete_Tree(HKEY_LOCAL_MACHINE, (set + L"\\HkLinksKeep").c_str()));
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, row.target + L"\\HkLinksMade"));
            EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, row.target + L"\\HkLinksKeep"));
            EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, row.target + L"\\HkLinksKeep", L"w"));
        }
        RegistryFixture::Delete_Tree(HKEY_LOCAL_MACHINE, row.target);
        // the set is back, no link, with what it held
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, set + L"\\HkLinksKeep"));
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, environment, L"PATH"));
    }
}
