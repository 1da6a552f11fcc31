/*
 * Runs the cookie enumerator and remover against the real WinINet cookie container of the account
 * that runs the tests, so a run deletes the cookies found there. The tests that set cookies empty
 * the container first, list the new entries, hand a list to the remover's Start and wait for its
 * two state signals before checking the outcome. Signals go to a shared recorder and refused
 * entries to a vector under a mutex, because both arrive through callbacks. Two further tests need
 * no cookies: one uses made-up entries, the other an empty list.
 */
#include "IECacheEnumerator.h"
#include "IECacheRemover.h"
#include "Scan_Tree.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>
#include <stdexcept>

using FileSystem::IECacheRemover;
typedef IECacheRemover::State::Enumeration State;

namespace {

// Without an expiry date WinINet keeps a cookie in memory for the session only, and there would be
// no cache entry or file to list.
const wchar_t Expires[] = L"; expires=Sat, 01-Jan-2050 00:00:00 GMT";

// One call of the not-removed callback, copied so that it can be checked after the remover is
// gone. current counts from 1: the second entry of three arrives as 2 of 3.
struct Kept {
    std::uint64_t current, total;
    std::wstring url;
};

// Removes every cookie of the cache through the remover, so each test starts empty.
void Remove_All_Cookies()
{
    IECacheEnumerator enumerator;
    enumerator.EnumerateUrlCache();
    std::list<IECache> entries = enumerator.GetEntries();
    // Start throws on an empty list, so an already empty container has to end here.
    if (entries.empty())
        return;
    auto states = std::make_shared<Scan_Tree::Recorder<State>>();
    IECacheRemover remover;
    remover.ConnectStateChanged([states](State state) { (*states)(state); });
    remover.Start(entries);
    // The two signals are Working and Done. A timeout leaves only this helper; the calling test
    // goes on with the failure recorded.
    ASSERT_TRUE(states->Wait_For(2));
}

std::wstring Host_Of(int i)
{
    return L"hk-cookie" + std::to_wstring(i) + L".test";
}

// Gives each cookie a host of its own, so Ours can tell the entries apart. With a count of 3,
// hosts 0 and 1 get the path /a/ and host 2 gets 300 letters.
void Set_Cookies(int count)
{
    for (int i = 0; i < count; ++i) {
        // the last one with a long path, so that its entry needs a larger buffer
        std::wstring path = i + 1 == count ? std::wstring(300, L'p') : L"a";
        std::wstring url = L"http://" + Host_Of(i) + L"/" + path + L"/";
        ASSERT_TRUE(InternetSetCookieW(url.c_str(), L"k", (L"v" + std::to_wstring(i) + Expires).c_str()));
    }
}

// the entry of host i, in the enumerator's list order
std::vector<IECache> Ours(const std::list<IECache> &entries, int count)
{
    // The result is indexed by host number, whatever order the entries came in. A host without an
    // entry leaves a default one in its slot, which is why a caller checks LocalFileName before
    // using it.
    std::vector<IECache> found(count);
    for (const IECache &entry : entries)
        for (int i = 0; i < count; ++i)
            if (entry.SourceUrlName.find(L"@" + Host_Of(i) + L"/") != std::wstring::npos)
                found[i] = entry;
    return found;
}

}

TEST(IECache, AnEmptyCookieContainerGivesAnEmptyList)
{
    Remove_All_Cookies();
    IECacheEnumerator enumerator;
    ASSERT_NO_THROW(enumerator.EnumerateUrlCache());
    EXPECT_TRUE(enumerator.GetEntries().empty());
}

TEST(IECache, CookiesAreListedAndRemoved)
{
    Remove_All_Cookies();
    Set_Cookies(3);
    IECacheEnumerator enumerator;
    enumerator.EnumerateUrlCache();
    std::list<IECache> entries = enumerator.GetEntries();
    // every entry outgrows the buffer once, from its first five bytes: none is skipped
    ASSERT_EQ(entries.size(), 3u);
    std::vector<IECache> ours = Ours(entries, 3);
    for (const IECache &entry : ours) {
        EXPECT_EQ(entry.SourceUrlName.compare(0, 7, L"Cookie:"), 0) << entry.SourceUrlName;
        EXPECT_NE(GetFileAttributesW(entry.LocalFileName.c_str()), INVALID_FILE_ATTRIBUTES) << entry.LocalFileName;
    }

    auto states = std::make_shared<Scan_Tree::Recorder<State>>();
    // The mutex and the vector are declared before the remover's block because its callback holds
    // references to them. The vector is read without the lock only once the remover's destructor
    // has run.
    std::mutex lock;
    std::vector<Kept> kept;
    {
        IECacheRemover remover;
        remover.ConnectStateChanged([states](State state) { (*states)(state); });
        remover.ConnectEntryNotRemoved([&](std::uint64_t current, std::uint64_t total, const IECache &entry) {
            std::lock_guard<std::mutex> guard(lock);
            kept.push_back({current, total, entry.SourceUrlName});
        });
        remover.Start(entries);
        ASSERT_TRUE(states->Wait_For(2));
    }
    EXPECT_EQ(states->States(), std::vector<State>({IECacheRemover::State::Working, IECacheRemover::State::Done}));
    EXPECT_TRUE(kept.empty());
    enumerator.EnumerateUrlCache();
    EXPECT_TRUE(enumerator.GetEntries().empty());
    // The file names were copied before the removal, since the cache can no longer supply them. An
    // entry counts as removed only when its file has gone too.
    for (const IECache &entry : ours)
        EXPECT_EQ(GetFileAttributesW(entry.LocalFileName.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(IECache, AnEntryWhoseFileIsLockedIsReportedKept)
{
    Remove_All_Cookies();
    Set_Cookies(3);
    IECacheEnumerator enumerator;
    enumerator.EnumerateUrlCache();
    std::vector<IECache> ours = Ours(enumerator.GetEntries(), 3);
    ASSERT_FALSE(ours[1].LocalFileName.empty());
    // Share mode 0 refuses every other open of the file, including one for deletion, as long as
    // this handle lives.
    HANDLE holder = CreateFileW(ours[1].LocalFileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    auto states = std::make_shared<Scan_Tree::Recorder<State>>();
    std::mutex lock;
    std::vector<Kept> kept;
    {
        IECacheRemover remover;
        remover.ConnectStateChanged([states](State state) { (*states)(state); });
        remover.ConnectEntryNotRemoved([&](std::uint64_t current, std::uint64_t total, const IECache &entry) {
            std::lock_guard<std::mutex> guard(lock);
            kept.push_back({current, total, entry.SourceUrlName});
        });
        // Passes the list in host order, not the enumerator's, so the locked entry is known to be
        // second: the callback must report 2 of 3.
        remover.Start({ours.begin(), ours.end()});
        ASSERT_TRUE(states->Wait_For(2));
    }
    // Has to come before DeleteFileW below, which the open handle would also block.
    CloseHandle(holder);
    EXPECT_EQ(states->States(), std::vector<State>({IECacheRemover::State::Working, IECacheRemover::State::Done}));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].current, 2u);
    EXPECT_EQ(kept[0].total, 3u);
    EXPECT_EQ(kept[0].url, ours[1].SourceUrlName);
    // Deleted by name, because Remove_All_Cookies reaches only files that the cache still lists.
    DeleteFileW(ours[1].LocalFileName.c_str());
    Remove_All_Cookies();
}

TEST(IECache, AnEntryWhoseFileCanNotBeLookedAtCountsAsKept)
{
    // no such entry in the cache (the call answers "not found"), and a local file whose
    // name can't be formed: nothing says the file is gone
    std::list<IECache> entries = {{L"Cookie:hk@hk-nowhere.test/", L"C:\\hk|bad.txt"},
                                  {L"Cookie:hk@hk-nowhere.test/c/", L""}};
    auto states = std::make_shared<Scan_Tree::Recorder<State>>();
    std::mutex lock;
    std::vector<std::uint64_t> kept;
    {
        IECacheRemover remover;
        remover.ConnectStateChanged([states](State state) { (*states)(state); });
        remover.ConnectEntryNotRemoved([&](std::uint64_t current, std::uint64_t, const IECache &) {
            std::lock_guard<std::mutex> guard(lock);
            kept.push_back(current);
        });
        // The cache answers alike for both entries, so the local file name alone decides: the
        // first is kept, the second, with an empty name, is not, which gives {1}.
        remover.Start(entries);
        ASSERT_TRUE(states->Wait_For(2));
    }
    // the entry without a local file is gone once the cache holds it no more
    EXPECT_EQ(kept, (std::vector<std::uint64_t>{1}));
}

TEST(IECache, AnEmptyListIsRefused)
{
    IECacheRemover remover;
    try {
        // The refusal leaves Start itself as an exception on the calling thread, so no recorder is
        // needed. The failure line is reached only when nothing was thrown.
        remover.Start({});
        ADD_FAILURE();
    } catch (const std::invalid_argument &failure) {
        EXPECT_STREQ(failure.what(), "Paths < 1");
    }
}
