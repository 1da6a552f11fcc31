/*
 * Checks that the owning types for kernel handles and registry keys close what they hold exactly
 * once, can give it up unclosed, and never close a value that is not theirs to close. The fixture
 * points the import slots of CloseHandle and RegCloseKey at functions that note the value in a
 * shared list and then call the system. Handles and Keys put both kinds behind one interface, so
 * the typed tests run the same body for each. The helpers close through the saved system
 * functions, which keeps their own closes out of the lists.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>
#include "Kernel_Handle.h"
#include "Registry_Key.h"

// mingw's names of this program's import slots: the owning types reach the system through them
extern "C" {
// Each slot is a pointer that this module's calls to the imported function go through, so storing
// another address there redirects those calls and leaves other modules' calls alone.
extern decltype(&CloseHandle) __imp_CloseHandle;
extern decltype(&RegCloseKey) __imp_RegCloseKey;
}

namespace {
std::vector<void *> closed_handles, closed_keys;
// The noting functions must call through these saved pointers: a call to CloseHandle by name would
// go through the replaced slot and come back to them without end.
decltype(&CloseHandle) real_close_handle;
decltype(&RegCloseKey) real_close_key;

BOOL WINAPI Noting_Close_Handle(HANDLE handle)
{
    // Noted before the call and whatever its result, so a second close that the system refuses
    // still counts.
    closed_handles.push_back(handle);
    return real_close_handle(handle);
}

LONG WINAPI Noting_Close_Key(HKEY key)
{
    closed_keys.push_back(key);
    return real_close_key(key);
}

// The import table may lie in read-only memory, so the page is made writable for the store and
// then gets its former protection back. The last call needs a place for the old value too, since
// VirtualProtect fails without one.
template <class Function> void Set_Slot(Function &slot, Function value)
{
    DWORD protection = 0;
    VirtualProtect(&slot, sizeof(slot), PAGE_READWRITE, &protection);
    slot = value;
    VirtualProtect(&slot, sizeof(slot), protection, &protection);
}

// A file's kernel handle: a duplicate, so the system still holds the original's object.
struct Handles {
    using Owner = Kernel_Handle;
    using Raw = HANDLE;
    static Raw Open()
    {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE copy = nullptr;
        DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
        // Goes straight to the system, so this close is not noted; from here on the copy alone
        // keeps the event alive.
        real_close_handle(event);
        return copy;
    }
    // The flags are not used; what matters is that the query fails on a closed handle. The answer
    // holds only until the system gives the same number to another object.
    static bool Is_Open(Raw handle)
    {
        DWORD flags = 0;
        return GetHandleInformation(handle, &flags) != FALSE;
    }
    static void Close(Raw handle) { real_close_handle(handle); }
    static std::vector<void *> &Closed() { return closed_handles; }
};

struct Keys {
    using Owner = Registry_Key;
    using Raw = HKEY;
    static Raw Open()
    {
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key);
        return key;
    }
    static bool Is_Open(Raw key)
    {
        DWORD subkeys = 0;
        return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    static void Close(Raw key) { real_close_key(key); }
    static std::vector<void *> &Closed() { return closed_keys; }
};

long Times_Closed(const std::vector<void *> &closed, void *what)
{
    return static_cast<long>(std::count(closed.begin(), closed.end(), what));
}

// Every close is noted on its way to the system, so a test sees what was closed and how
// often; the system tells whether it really was.
template <class Kind> class Owned : public testing::Test {
protected:
    void SetUp() override
    {
        closed_handles.clear();
        closed_keys.clear();
        // The system's addresses have to be read before the slots are overwritten, or the noting
        // functions would end up calling themselves.
        real_close_handle = __imp_CloseHandle;
        real_close_key = __imp_RegCloseKey;
        Set_Slot(__imp_CloseHandle, &Noting_Close_Handle);
        Set_Slot(__imp_RegCloseKey, &Noting_Close_Key);
    }
    void TearDown() override
    {
        Set_Slot(__imp_CloseHandle, real_close_handle);
        Set_Slot(__imp_RegCloseKey, real_close_key);
    }
};
using Kinds = testing::Types<Handles, Keys>;
TYPED_TEST_SUITE(Owned, Kinds);

// Each way an owner lets go closes what it held exactly once, and nothing twice: a second
// close of a number the system has since given to another object would close that one.
TYPED_TEST(Owned, EachWayOfLettingGoClosesOnce)
{
    using Owner = typename TypeParam::Owner;
    using Raw = typename TypeParam::Raw;
    // Each way must leave "held" closed; "other" is a second open handle that only some of the
    // ways take over.
    struct Way {
        const char *name;
        // whether the owner ends up closing "other" too
        bool takes_other;
        std::function<void(Raw held, Raw other)> let_go;
    };
    const Way ways[] = {
        {"scope exit", false, [](Raw held, Raw) { Owner owner(held); }},
        {"Close, twice", false,
         [](Raw held, Raw) {
             Owner owner(held);
             owner.Close();
             EXPECT_FALSE(TypeParam::Is_Open(held));
             // The first Close leaves the owner empty, so neither this call nor the destructor may
             // close anything more.
             owner.Close();
         }},
        {"Reset to another", true,
         [](Raw held, Raw other) {
             Owner owner(held);
             owner.Reset(other);
             EXPECT_FALSE(TypeParam::Is_Open(held));
             EXPECT_TRUE(TypeParam::Is_Open(other));
         }},
        {"Receive, then filled", true,
         [](Raw held, Raw other) {
             Owner owner(held);
             // Receive closes the held value, empties the owner and returns the address of its
             // slot, as a system call with an output parameter needs it. The value written there
             // belongs to the owner, whose destructor closes it.
             Raw *slot = owner.Receive();
             EXPECT_FALSE(TypeParam::Is_Open(held));
             EXPECT_EQ(*slot, nullptr);
             *slot = other;
             EXPECT_EQ(owner.Get(), other);
         }},
        {"moved to a new owner", false,
         [](Raw held, Raw) {
             Owner owner(held);
             {
                 // Only taker closes from here on: held is open until this block ends, and the
                 // emptied owner adds no second close when it goes later.
                 Owner taker(std::move(owner));
                 EXPECT_EQ(owner.Get(), nullptr);
                 EXPECT_TRUE(TypeParam::Is_Open(held));
             }
             EXPECT_FALSE(TypeParam::Is_Open(held));
         }},
        {"moved over an owner of another", true,
         [](Raw held, Raw other) {
             Owner taker(other);
             {
                 Owner owner(held);
                 // The assignment closes other at once and takes held over. The end of owner must
                 // then leave held open, because only taker may close it.
                 taker = std::move(owner);
                 EXPECT_FALSE(TypeParam::Is_Open(other));
             }
             EXPECT_TRUE(TypeParam::Is_Open(held));
             EXPECT_EQ(taker.Get(), held);
         }},
    };
    for (const Way &way : ways) {
        Raw held = TypeParam::Open(), other = TypeParam::Open();
        ASSERT_TRUE(TypeParam::Is_Open(held));
        ASSERT_TRUE(TypeParam::Is_Open(other));
        // Drops what earlier rows noted: the system may hand out the same number again, and an old
        // entry would then raise this row's count.
        TypeParam::Closed().clear();
        way.let_go(held, other);
        EXPECT_FALSE(TypeParam::Is_Open(held)) << way.name;
        EXPECT_EQ(Times_Closed(TypeParam::Closed(), held), 1) << way.name;
        EXPECT_EQ(Times_Closed(TypeParam::Closed(), other), way.takes_other ? 1 : 0) << way.name;
        // A taken handle must be closed and one not taken must still be open, so the two flags
        // have to differ.
        EXPECT_NE(TypeParam::Is_Open(other), way.takes_other) << way.name;
        if (!way.takes_other)
            TypeParam::Close(other);
    }
}

TYPED_TEST(Owned, ReleaseHandsOverWithoutClosing)
{
    typename TypeParam::Raw held = TypeParam::Open(), given = nullptr;
    {
        typename TypeParam::Owner owner(held);
        given = owner.Release();
        EXPECT_EQ(owner.Get(), nullptr);
        EXPECT_FALSE(owner);
    }
    EXPECT_EQ(given, held);
    EXPECT_TRUE(TypeParam::Is_Open(held));
    EXPECT_EQ(Times_Closed(TypeParam::Closed(), held), 0);
    // After Release no owner is left to close the handle, so the test has to do it.
    TypeParam::Close(held);
}

// What is no handle to close: a failed open's value, or a root the system keeps for the
// whole process. Whatever ends its owner, it never reaches the system's close.
template <class Owner, class Raw> void Never_Closes(Raw value, const std::vector<void *> &closed)
{
    SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(value));
    { Owner owner(value); }
    {
        Owner owner(value);
        owner.Close();
    }
    {
        Owner owner(value);
        owner.Reset();
    }
    {
        Owner owner(value);
        owner.Receive();
    }
    {
        // The value passes through a move construction and then a move assignment over an owner
        // that already holds the same value, so letting go of the old value is tried as well.
        Owner owner(value);
        Owner taker(std::move(owner));
        Owner other(value);
        other = std::move(taker);
    }
    EXPECT_EQ(Times_Closed(closed, value), 0);
}

using Owned_Nothing = Owned<void>;

TEST_F(Owned_Nothing, NoKernelHandleIsNotClosed)
{
    // Win32 has two values for a failed open: CreateEventW returns null, CreateFileW returns
    // INVALID_HANDLE_VALUE.
    for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        Kernel_Handle owner(none);
        EXPECT_FALSE(owner);
        EXPECT_FALSE(owner.Valid());
        Never_Closes<Kernel_Handle>(none, closed_handles);
    }
    Kernel_Handle owner(Handles::Open());
    EXPECT_TRUE(owner);
}

TEST_F(Owned_Nothing, APredefinedRootIsNeverClosed)
{
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG,
                      HKEY_PERFORMANCE_DATA, HKEY_PERFORMANCE_TEXT, HKEY_PERFORMANCE_NLSTEXT}) {
        EXPECT_TRUE(Registry_Key::Is_Predefined(root)) << reinterpret_cast<ULONG_PTR>(root);
        Never_Closes<Registry_Key>(root, closed_keys);
    }
    // Asks the system too, not just the list: the roots must still answer after all those owners
    // have ended.
    EXPECT_TRUE(Keys::Is_Open(HKEY_CURRENT_USER));
    EXPECT_TRUE(Keys::Is_Open(HKEY_LOCAL_MACHINE));
    HKEY key = Keys::Open();
    EXPECT_FALSE(Registry_Key::Is_Predefined(key));
    Keys::Close(key);
}
}
