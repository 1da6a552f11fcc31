/*
 * Drives a real AsCore engine against a window owned by the test thread and checks the messages,
 * outcomes and registry value that each job leaves behind. The engine's worker sends some
 * messages, which block it until the test thread handles them, and posts others, which wait in the
 * queue until the test pumps. Many tests use that blocking to stop, pause or refuse at an exact
 * point of a scan. Other tests skip the scanners and hand hand-made records straight to one
 * verification pass, after an empty scan has made the engine ready. A few tests need no engine and
 * check tables, codes and log texts.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <thread>
#include <windows.h>
#include <string>
#include "AException.h"
#include "AList.h"
#include "ARegistry.h"
#include "AsCore.h"
#include "CProgramLog.h"
#include "CategoryScanner.h"
#include "Engine_Message_Log.h"
#include "Planted_Registry.h"

namespace {
// A record whose check answers what the test says, counting its calls.
class Fake_Record : public AKey_Descr {
public:
    // Descriptor type, value and value type are fixed for all fakes, which is why tests can expect
    // DESCR_TYPE_FONT in type messages and "C:\missing.ttf" with value type 1 (REG_SZ) in the log
    // text.
    Fake_Record(HKEY hive, const wchar_t *path, const wchar_t *name, bool valid, bool throws = false)
        : AKey_Descr(DESCR_TYPE_FONT, DESCR_TEXT_FONT, hive, AString(path), name, AString(L"C:\\missing.ttf"), REG_SZ,
                     0),
          valid(valid), throws(throws), checks(0)
    {
    }
    bool Check() override
    {
        // Counted before the callback and the throw, so a failing check counts too, and a count of
        // 0 proves the record was never looked at.
        ++checks;
        if (on_check)
            on_check();
        if (throws)
            throw AException(99, L"check failed");
        return valid;
    }
    // Copies the whole record, callback included. The caller owns the copy, so the results of a
    // pass have to be freed apart from the collected records.
    AKey_Descr *Clone() override { return new Fake_Record(*this); }
    bool Fix() override { return true; }

    bool valid;
    bool throws;
    int checks;
    // Runs inside Check on whatever thread runs the pass, so it can sleep, stop or pause the
    // engine in the middle of that pass. What it captures by reference must live until the pass is
    // over.
    std::function<void()> on_check;
};

// Deletes the records and then empties the list, so no dangling pointers stay in it. A record that
// sits in two places may be freed through one of them only.
void Free_All(AList<AKey_Descr *> &list)
{
    for (int i = 0; i < list.count; ++i)
        delete list.items[i];
    list.Clear();
}

// Gives 0 both for a stored 0 and for a missing value; present tells the two apart.
DWORD Read_Problems_Found(bool &present)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    present = RegGetValueW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, L"ProblemsFound", RRF_RT_REG_DWORD, nullptr, &value,
                           &size) == ERROR_SUCCESS;
    return value;
}

// One of the protected keys when taken under HKEY_CURRENT_USER, so a record here must be passed
// over without a check.
const wchar_t Run_Once[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The window in log belongs to the thread that runs the test, so messages are handled when that
// thread pumps or waits. engine and log.engine point to the same object and have to be changed
// together whenever a test replaces or deletes the engine.
class Engine : public testing::Test {
protected:
    void SetUp() override
    {
        // the program's key exists once the program ran; "ProblemsFound" is written into it
        ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, PRODUCT_KEY_PATH));
        engine = new AsCore(nullptr);
        engine->Set_Window(log.Window());
        log.engine = engine;
    }
    void TearDown() override
    {
        // Cleared before the delete so that the log holds no pointer to an engine being destroyed.
        // Tests that have already deleted theirs leave engine null, and deleting null does
        // nothing.
        log.engine = nullptr;
        delete engine;
        // Comes after the engine is gone, because a job that is still running could write
        // "ProblemsFound" into the planted key.
        planted.Remove_All();
    }
    // a finished scan leaves the engine ready, with its run flag set, for direct passes
    void Run_Empty_Scan()
    {
        engine->Start_Scan(0);
        ASSERT_TRUE(log.Wait_For_End());
        // Drops the messages of the preparing scan, so the counts in the test that follows belong
        // to its own pass.
        log.Clear();
    }
    // Starts a font scan and pauses it the moment its verification pass opens (a sent message).
    // True once the pause took hold; also_start_again tries a second entry point meanwhile.
    bool Pause_At_Verification(bool also_start_again = false)
    {
        bool paused = false;
        // The state message for category 1 with state 1 is sent, so the worker stands still until
        // this handler returns. The pause is therefore set before the pass can check its first
        // record.
        log.on_message = [&](const Engine_Message &entry) {
            if (!paused && entry.message == WM_ENGINE_ANIMATION_STATE && entry.wparam == 1 && entry.lparam == 1) {
                EXPECT_TRUE(entry.sent);
                engine->Pause(true);
                paused = true;
            }
        };
        engine->Start_Scan(SCAN_FONTS);
        if (also_start_again)
            engine->Start_Scan(0);
        ULONGLONG start = GetTickCount64();
        while (!paused && GetTickCount64() - start < 60000)
            log.Pump_For(50);
        // The handler refers to the local variable paused, so it has to go before this function
        // returns.
        log.on_message = nullptr;
        return paused;
    }
    // Lists the percent values in the order they arrived and also checks that each one was sent
    // rather than posted.
    std::vector<WPARAM> Sent_Progress() const
    {
        std::vector<WPARAM> values;
        for (const Engine_Message &entry : log.Of(WM_ENGINE_PROGRESS)) {
            EXPECT_TRUE(entry.sent);
            values.push_back(entry.wparam);
        }
        return values;
    }

    Planted_Registry planted;
    Engine_Message_Log log;
    AsCore *engine = nullptr;
};
}

TEST(AsCore_Protected_Keys, TableHasItsRowsPerRoot)
{
    const wchar_t *const *table = nullptr;
    int count = 0;
    AsCore::Get_Protected_Keys(table, count);
    ASSERT_EQ(266, count);
    int classes = 0, machine = 0, user = 0, users = 0;
    for (int i = 0; i < count; ++i) {
        std::wstring row = table[i];
        if (row.rfind(L"HKEY_CLASSES_ROOT\\", 0) == 0)
            ++classes;
        else if (row.rfind(L"HKEY_LOCAL_MACHINE\\", 0) == 0)
            ++machine;
        else if (row.rfind(L"HKEY_CURRENT_USER\\", 0) == 0)
            ++user;
        else if (row.rfind(L"HKEY_USERS\\", 0) == 0)
            ++users;
        // Compared without regard to case, as the match itself works that way: two rows that
        // differ only in case would be one key listed twice.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(0, _wcsicmp(table[i], table[j])) << row;
    }
    // 196 + 65 + 3 + 2 makes 266, so every row starts with one of these four roots.
    EXPECT_EQ(196, classes);
    EXPECT_EQ(65, machine);
    EXPECT_EQ(3, user);
    EXPECT_EQ(2, users);
}

TEST(AsCore_Protected_Keys, MatchIsWholePathIgnoringCase)
{
    // The rows try one key in two spellings of case, a subkey of it, its name one letter short,
    // and an empty path. A prefix match in either direction would fail here.
    struct Row {
        const wchar_t *path;
        bool is_protected;
    } rows[] = {
        {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", true},
        {L"hkey_current_user\\software\\microsoft\\windows\\currentversion\\runonce", true},
        {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\Sub", false},
        {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnc", false},
        {L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\QmSentinelSvc", true},
        {L"", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.is_protected, AsCore::Is_Protected(AString(row.path))) << row.path;
}

TEST(AsCore_Codes, MasksAndMessagesHaveTheirNumbers)
{
    // 0xDFFF has every one of the 16 low bits set except 0x2000. The message numbers below count
    // up from WM_USER, which is 1024, so 1026 is WM_USER + 2.
    EXPECT_EQ(0xDFFFu, static_cast<unsigned>(SCAN_QUICK_MASK));
    EXPECT_EQ(0x8000u, static_cast<unsigned>(SCAN_START_MENU));
    EXPECT_EQ(1026u, static_cast<unsigned>(WM_ENGINE_PROGRESS));
    EXPECT_EQ(1033u, static_cast<unsigned>(WM_ENGINE_ITEM_FOUND));
    EXPECT_EQ(1036u, static_cast<unsigned>(WM_ENGINE_CURRENT_ITEM));
    EXPECT_EQ(1040u, static_cast<unsigned>(WM_ENGINE_CLEAR_RESULTS));
    EXPECT_EQ(1234u, static_cast<unsigned>(WM_EXTERNAL_EXIT));
}

TEST_F(Engine, ProgressSendsOnlyWholePercentSteps)
{
    // The steps add up to 0.4, 0.8 and 1.2 percent, so just the third one reaches a new whole
    // percent and a single message with 1 goes out.
    engine->Add_Progress(0.004f);
    engine->Add_Progress(0.004f);
    engine->Add_Progress(0.004f);
    EXPECT_EQ(std::vector<WPARAM>({1}), Sent_Progress());
    log.Clear();
    // Setting a value may also go backwards: 60 is followed by 50, and both are sent.
    engine->Set_Progress(0.6f);
    engine->Set_Progress(0.5f);
    EXPECT_EQ(std::vector<WPARAM>({60, 50}), Sent_Progress());
    log.Clear();
    // A notification is posted, so it shows up after pumping and does not hold up the caller.
    engine->Notify(3, 4);
    log.Pump_For(100);
    ASSERT_EQ(1u, log.Of(WM_ENGINE_NOTIFY).size());
    EXPECT_FALSE(log.Of(WM_ENGINE_NOTIFY)[0].sent);
    EXPECT_EQ(3u, log.Of(WM_ENGINE_NOTIFY)[0].wparam);
    EXPECT_EQ(4, log.Of(WM_ENGINE_NOTIFY)[0].lparam);
}

TEST_F(Engine, EmptyMaskSendsZeroOneHundredAndWritesZeroProblems)
{
    // The planted 777 makes the later 0 meaningful: it can be there only because the scan wrote
    // it.
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, L"ProblemsFound", 777));
    engine->Start_Scan(0);
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(std::vector<WPARAM>({0, 1, 100}), Sent_Progress());
    for (WPARAM index = 0; index < 16; ++index) {
        EXPECT_EQ(1u, log.Count(WM_ENGINE_CATEGORY_FOUND, index));
        EXPECT_EQ(1u, log.Count(WM_ENGINE_CATEGORY_COUNT, index));
        EXPECT_EQ(1u, log.Count(WM_ENGINE_ANIMATION_STATE, index));
    }
    // the resets come first, in index order, then the clearing message
    std::vector<Engine_Message> posted;
    for (const Engine_Message &entry : log.messages) {
        if (!entry.sent)
            posted.push_back(entry);
    }
    // Three reset messages for each of 16 categories give 48, and the clearing message and the end
    // message make it 50. Category 5, for example, has its three at positions 15, 16 and 17.
    ASSERT_EQ(16u * 3 + 2, posted.size());
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(static_cast<UINT>(WM_ENGINE_CATEGORY_FOUND), posted[index * 3].message);
        EXPECT_EQ(static_cast<UINT>(WM_ENGINE_CATEGORY_COUNT), posted[index * 3 + 1].message);
        EXPECT_EQ(static_cast<UINT>(WM_ENGINE_ANIMATION_STATE), posted[index * 3 + 2].message);
        EXPECT_EQ(static_cast<WPARAM>(index), posted[index * 3 + 2].wparam);
        EXPECT_EQ(0, posted[index * 3 + 2].lparam);
    }
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_CLEAR_RESULTS), posted[48].message);
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_JOB_DONE), posted[49].message);
    // The parameter of the end message names the operation that ended; 1 is the scan.
    EXPECT_EQ(1u, posted[49].wparam);
    bool present = false;
    EXPECT_EQ(0u, Read_Problems_Found(present));
    EXPECT_TRUE(present);
    // The job is already cleared by the time the window sees the end message, so a handler of that
    // message can start the next one.
    EXPECT_EQ(0, engine->job);
    // set by the worker just after it posts the end, its last touch of the engine
    EXPECT_TRUE(engine->Wait_Idle(10000));
}

TEST_F(Engine, StopRightAfterTheEntryPointStillStopsTheJob)
{
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, L"ProblemsFound", 777));
    engine->Start_Scan(SCAN_QUICK_MASK);
    // The worker may not have run a single step yet. The stop must still count, so nothing in the
    // worker's start-up may set the run flag again.
    engine->Stop();
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 1));
    EXPECT_EQ(0u, log.Of(WM_ENGINE_JOB_DONE).size());
    EXPECT_EQ(0u, log.Count(WM_ENGINE_PROGRESS, 100));
    bool present = false;
    // A stopped scan has no valid total, so the number from before has to stay as it was.
    EXPECT_EQ(777u, Read_Problems_Found(present));
    ASSERT_TRUE(engine->Wait_Idle(10000));
    // and the engine takes the next job
    log.Clear();
    engine->Start_Scan(0);
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, 1));
}

TEST_F(Engine, OfTwoThreadsStartingJobsAtOnceOnlyOneStartsAndItsOwnerIsKept)
{
    // the scan's worker waits in its first sent message, so the winner is still running
    // when the loser tries; repeated for many meetings of the two starts
    for (int round = 0; round < 20; ++round) {
        log.Clear();
        int scan_owner = 0, clean_owner = 0;
        // The other thread spins on this flag so that both starts happen as close together as
        // possible.
        std::atomic<bool> go(false);
        std::atomic<int> started(0);
        bool clean_started = false;
        // On the heap because a clean that starts takes the list over, while a refused one leaves
        // it to be deleted here.
        AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
        std::thread other([&] {
            while (!go)
                ;
            clean_started = engine->Start_Clean(list, &clean_owner);
            if (clean_started)
                ++started;
        });
        go = true;
        bool scan_started = engine->Start_Scan(0, &scan_owner);
        if (scan_started)
            ++started;
        // Joined before clean_started is read, as that variable is a plain bool written by the
        // other thread.
        other.join();
        EXPECT_EQ(1, started.load()) << round;
        if (!clean_started)
            delete list; // a refused list stays the caller's
        ASSERT_TRUE(log.Wait_For_End()) << round;
        ASSERT_TRUE(engine->Wait_Idle(10000));
        EXPECT_EQ(1u, log.Of(WM_ENGINE_JOB_DONE).size() + log.Of(WM_ENGINE_JOB_ABORTED).size()) << round;
        // the owner of the job that ran, kept after its end
        EXPECT_EQ(scan_started ? static_cast<const void *>(&scan_owner) : static_cast<const void *>(&clean_owner),
                  engine->Get_Job_Owner());
        EXPECT_EQ(0, engine->job);
    }
    // a refused start leaves the owner of the last job
    log.Clear();
    int first = 0, second = 0;
    int refused_tries = 0;
    // Tries the second start from inside the worker's sent progress message. The worker is blocked
    // there, so the first job is certain to be running and the refusal does not depend on timing.
    log.on_message = [&](const Engine_Message &entry) {
        if (entry.sent && entry.message == WM_ENGINE_PROGRESS && entry.wparam == 0) {
            ++refused_tries;
            EXPECT_FALSE(engine->Start_Scan(0, &second));
        }
    };
    ASSERT_TRUE(engine->Start_Scan(0, &first));
    ASSERT_TRUE(log.Wait_For_End());
    log.on_message = nullptr;
    // Shows that the handler really made its attempt, and made it once; otherwise the owner check
    // below would prove nothing.
    EXPECT_EQ(1, refused_tries);
    EXPECT_EQ(static_cast<const void *>(&first), engine->Get_Job_Owner());
    ASSERT_EQ(1u, log.Of(WM_ENGINE_JOB_DONE).size());
    EXPECT_EQ(JOB_OUTCOME_DONE, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(JOB_STEP_NONE, Job_Step(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
}

TEST(AsCore_Codes, TheEndParameterCarriesOutcomeAndStep)
{
    LPARAM end = Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_HIVE_EXPORT);
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
    EXPECT_EQ(JOB_STEP_HIVE_EXPORT, Job_Step(end));
    // Outcome and step share one parameter, 16 bits each: 3 and 3 give 0x00030003.
    EXPECT_EQ(MAKELPARAM(3, 3), end);
}

TEST_F(Engine, AScanStartedOnTheEndMessageRuns)
{
    int ends = 0;
    log.on_message = [&](const Engine_Message &entry) {
        // Starts a job from the handler of the previous job's end, when the old worker may still
        // be finishing. The count keeps the second end from starting a third scan.
        if (entry.message == WM_ENGINE_JOB_DONE && ++ends == 1)
            engine->Start_Scan(0);
    };
    engine->Start_Scan(0);
    ULONGLONG start = GetTickCount64();
    while (ends < 2 && GetTickCount64() - start < 60000)
        log.Pump_For(50);
    EXPECT_EQ(2, ends);
    EXPECT_EQ(2u, log.Of(WM_ENGINE_CLEAR_RESULTS).size());
}

TEST_F(Engine, PauseHoldsTheVerificationAndResumeFinishesIt)
{
    // a second entry point while the job runs is ignored
    bool paused = Pause_At_Verification(true);
    ASSERT_TRUE(paused);
    // While paused the worker must be silent, so the number of logged messages may not grow during
    // the half second of pumping.
    size_t seen = log.messages.size();
    log.Pump_For(500);
    EXPECT_EQ(seen, log.messages.size());
    EXPECT_EQ(ENGINE_OP_SCAN, engine->job);
    engine->Pause(false);
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, 1));
    EXPECT_EQ(1u, log.Count(WM_ENGINE_PROGRESS, 100));
    // One clearing message means one scan began; the start tried in the meantime left no trace.
    EXPECT_EQ(1u, log.Of(WM_ENGINE_CLEAR_RESULTS).size());
}

TEST_F(Engine, StopDuringAPauseEndsTheScanAsAborted)
{
    bool paused = Pause_At_Verification();
    ASSERT_TRUE(paused);
    // The stop must wake a worker that is held by the pause, since nobody resumes it here.
    engine->Stop();
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 1));
    EXPECT_EQ(0u, log.Count(WM_ENGINE_PROGRESS, 100));
}

TEST_F(Engine, AWorkerEndedUnderTheScanEndsItAsFailedAndFreesTheEngine)
{
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, L"ProblemsFound", 777));
    // the worker's thread is ended while it waits for its first sent message, as the
    // system ends a thread that ran out of stack
    bool ended = false;
    log.on_message = [&](const Engine_Message &entry) {
        if (!ended && entry.message == WM_ENGINE_PROGRESS && entry.sent) {
            // The handler waits for the thread to be gone before it returns, so the worker cannot
            // carry on with the scan. The flag ended keeps later progress messages from ending
            // another thread.
            ended = TerminateThread(engine->handle, 1) != FALSE;
            WaitForSingleObject(engine->handle, 10000);
        }
    };
    ASSERT_TRUE(engine->Start_Scan(SCAN_FONTS));
    ASSERT_TRUE(log.Wait_For_End(60000));
    log.on_message = nullptr;
    ASSERT_TRUE(ended);
    // The worker can no longer report anything, yet exactly one end must arrive, marked as failed
    // at the exception step.
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_SCAN));
    const Engine_Message end = log.Of(WM_ENGINE_JOB_ABORTED).front();
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end.lparam));
    EXPECT_EQ(JOB_STEP_EXCEPTION, Job_Step(end.lparam));
    EXPECT_EQ(JOB_OUTCOME_FAILED, engine->Get_Last_Outcome());
    bool present = false;
    EXPECT_EQ(777u, Read_Problems_Found(present));
    ASSERT_TRUE(engine->Wait_Idle(10000));
    // the engine takes the next job, and that one tells its own end
    log.Clear();
    ASSERT_TRUE(engine->Start_Scan(0));
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_SCAN));
    EXPECT_EQ(0u, log.Of(WM_ENGINE_JOB_ABORTED).size());
    EXPECT_EQ(JOB_OUTCOME_DONE, engine->Get_Last_Outcome());
}

TEST_F(Engine, APauseLeftFromBeforeNeverBlocksTheNextScan)
{
    // The pause is set with no job running. Starting a job has to drop it, or the worker would
    // wait for a resume that never comes.
    engine->Pause(true);
    engine->Start_Scan(SCAN_FONTS);
    ASSERT_TRUE(log.Wait_For_End(120000));
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, 1));
}

TEST_F(Engine, DestroyingTheEngineDuringAPausedScanStopsAndWaitsForTheWorker)
{
    bool paused = Pause_At_Verification();
    ASSERT_TRUE(paused);
    log.on_message = nullptr;
    log.engine = nullptr;
    // The destructor has to stop the paused worker and wait until it has left, as the worker still
    // uses the engine's memory.
    delete engine;
    engine = nullptr;
    // The end message was posted during the delete and is still in the queue, so it needs a pump
    // before it can be counted.
    log.Pump_For(100);
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 1));
}

TEST_F(Engine, DestroyingTheEngineRightAfterAStartHandlesWhatTheWorkerSends)
{
    // the worker's first act is a sent progress message to this thread's window: a
    // destructor that only slept would leave it blocked and have to kill it
    engine->Start_Scan(SCAN_QUICK_MASK);
    log.engine = nullptr;
    delete engine;
    engine = nullptr;
    log.Pump_For(100);
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 1));
    // This message was sent to the test's own window, so it can have been handled only because the
    // destructor took in messages while it waited.
    EXPECT_EQ(1u, log.Count(WM_ENGINE_PROGRESS, 0));
}

TEST_F(Engine, PassReportsPositionsOfHundredsAndEndsClean)
{
    Run_Empty_Scan();
    AList<AKey_Descr *> collected(16);
    AList<AKey_Descr *> result(16);
    for (int i = 0; i < 250; ++i) {
        Fake_Record *record = new Fake_Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineFake", L"valid", true);
        // the shown item changes a few times a second at most: these give it the time
        if (i == 99 || i == 199)
            record->on_check = [] { Sleep(400); };
        collected.Append(record);
    }
    EXPECT_TRUE(engine->Verify_Category(1, 0.0f, collected, result, false));
    log.Pump_For(100);
    std::vector<Engine_Message> current = log.Of(WM_ENGINE_CURRENT_ITEM);
    ASSERT_EQ(3u, current.size());
    // With 250 records the shown positions are 0, 100 and 200. The pauses in records 99 and 199
    // come just before the second and third of them.
    EXPECT_EQ(reinterpret_cast<WPARAM>(collected.items[0]), current[0].wparam);
    EXPECT_EQ(reinterpret_cast<WPARAM>(collected.items[100]), current[1].wparam);
    EXPECT_EQ(reinterpret_cast<WPARAM>(collected.items[200]), current[2].wparam);
    EXPECT_TRUE(current[0].sent);
    EXPECT_EQ(1u, log.Count(WM_ENGINE_CATEGORY_COUNT, 1));
    ASSERT_EQ(1u, log.Of(WM_ENGINE_TYPE_COUNT).size());
    EXPECT_EQ(static_cast<WPARAM>(DESCR_TYPE_FONT), log.Of(WM_ENGINE_TYPE_COUNT)[0].wparam);
    // The type is reported even though no problem was found, with a count of 0.
    EXPECT_EQ(0, log.Of(WM_ENGINE_TYPE_COUNT)[0].lparam);
    std::vector<Engine_Message> states = log.Of(WM_ENGINE_ANIMATION_STATE);
    ASSERT_EQ(2u, states.size());
    // The opening state is sent, so it reaches the window before the first check; the closing
    // state is posted.
    EXPECT_TRUE(states[0].sent);
    EXPECT_EQ(1, states[0].lparam);
    EXPECT_FALSE(states[1].sent);
    EXPECT_EQ(ANIMATION_DONE_CLEAN, states[1].lparam);
    Free_All(collected);
}

TEST_F(Engine, PassClonesProblemsSkipsProtectedAndReportsIgnored)
{
    Run_Empty_Scan();
    Fake_Record *ignored = new Fake_Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineFake", L"ignored", false);
    engine->Add_Ignored(ignored);
    AList<AKey_Descr *> collected(16);
    AList<AKey_Descr *> result(16);
    Fake_Record *protected_record = new Fake_Record(HKEY_CURRENT_USER, Run_Once, L"protected", false);
    Fake_Record *problem = new Fake_Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineFake", L"problem", false);
    collected.Append(protected_record);
    collected.Append(problem);
    collected.Append(ignored);
    EXPECT_TRUE(engine->Verify_Category(1, 0.0f, collected, result, false));
    log.Pump_For(100);
    // A protected key is skipped before its check, so not even a failing answer could bring it
    // into the results.
    EXPECT_EQ(0, protected_record->checks);
    ASSERT_EQ(1, result.count);
    // The result holds a clone, not the collected record, so both lists can be freed separately.
    EXPECT_NE(static_cast<AKey_Descr *>(problem), result.items[0]);
    EXPECT_EQ(AString(L"problem"), result.items[0]->name);
    ASSERT_EQ(1u, log.Of(WM_ENGINE_ITEMS_FOUND).size());
    EXPECT_FALSE(log.Of(WM_ENGINE_ITEMS_FOUND)[0].sent);
    ASSERT_EQ(1u, log.found.size());
    EXPECT_EQ(result.items[0], log.found[0].item.record);
    // The index is the category given to the pass, and the count is the number of problems up to
    // and including this one.
    EXPECT_EQ(1, log.found[0].item.index);
    EXPECT_EQ(1, log.found[0].item.count);
    std::vector<Engine_Message> ignored_messages = log.Of(WM_ENGINE_TYPE_IGNORED);
    ASSERT_EQ(1u, ignored_messages.size());
    EXPECT_TRUE(ignored_messages[0].sent);
    EXPECT_EQ(static_cast<WPARAM>(DESCR_TYPE_FONT), ignored_messages[0].wparam);
    EXPECT_EQ(1, ignored_messages[0].lparam);
    // the record sent at position 0 is the protected one: protected keys are not shown
    EXPECT_EQ(0u, log.Of(WM_ENGINE_CURRENT_ITEM).size());
    // the count of the find came with it; the pass's final count is posted after it
    std::vector<Engine_Message> counts = log.Of(WM_ENGINE_CATEGORY_COUNT);
    ASSERT_EQ(1u, counts.size());
    EXPECT_FALSE(counts[0].sent);
    EXPECT_EQ(1, counts[0].lparam);
    EXPECT_EQ(ANIMATION_DONE_FOUND_WARNING, log.Of(WM_ENGINE_ANIMATION_STATE).back().lparam);
    // Taken off the ignored list while the record still exists, as Free_All deletes it next. The
    // loop gives up after 16 tries instead of running forever.
    for (int i = 0; i < 16 && engine->Is_Ignored(ignored); ++i)
        engine->Remove_Ignored(ignored);
    Free_All(collected);
    Free_All(result);
}

TEST_F(Engine, TheShownItemChangesAFewTimesASecondAtMost)
{
    Run_Empty_Scan();
    AList<AKey_Descr *> collected(16);
    AList<AKey_Descr *> result(16);
    // No record sleeps here, unlike in the pass of 250, so the limit on how often the shown item
    // changes is what holds back positions 100 to 900.
    for (int i = 0; i < 1000; ++i)
        collected.Append(new Fake_Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineFake", L"valid", true));
    EXPECT_TRUE(engine->Verify_Category(1, 0.0f, collected, result, false));
    log.Pump_For(100);
    // ten hundreds in far less than a quarter of a second: the first of the pass, and
    // another only if the machine stalled
    std::vector<Engine_Message> current = log.Of(WM_ENGINE_CURRENT_ITEM);
    ASSERT_GE(current.size(), 1u);
    EXPECT_LE(current.size(), 2u);
    EXPECT_EQ(reinterpret_cast<WPARAM>(collected.items[0]), current[0].wparam);
    Free_All(collected);
}

// A pass on a thread of its own while this thread is the window that takes its finds: each
// problem reaches the window while the pass runs or at its end, in order and with its count,
// however the pass ends.
TEST_F(Engine, EveryFindReachesTheWindowHoweverThePassEnds)
{
    Run_Empty_Scan();
    // Four ways for the pass to go: to its end, stopped, broken off by an exception, and paused
    // and then resumed.
    enum Ending { ENDS, STOPPED, FAILS, PAUSED };
    for (Ending ending : {ENDS, STOPPED, FAILS, PAUSED}) {
        SCOPED_TRACE(ending);
        if (ending != ENDS) {
            // a new engine each time: a stop ends its run flag, and every row starts afresh
            log.engine = nullptr;
            delete engine;
            engine = new AsCore(nullptr);
            engine->Set_Window(log.Window());
            log.engine = engine;
            Run_Empty_Scan();
        }
        log.Clear();
        // The checks run on the pass's thread while this thread fills log.found, so they read the
        // size through this atomic and leave the vector alone.
        std::atomic<size_t> taken(0);
        log.on_message = [&](const Engine_Message &) { taken = log.found.size(); };
        // Called from within checks to hold the pass until the window has taken that many finds.
        // The bound lets the pass go on if they never come, and the test then fails instead of
        // hanging.
        auto wait_taken = [&](size_t count, DWORD bound_ms) {
            ULONGLONG start = GetTickCount64();
            while (taken < count && GetTickCount64() - start < bound_ms)
                Sleep(5);
            return taken >= count;
        };
        AList<AKey_Descr *> collected(64);
        AList<AKey_Descr *> result(64);
        auto add = [&](bool valid, std::function<void()> on_check, bool throws = false) {
            Fake_Record *record =
                new Fake_Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineFake", L"x", valid, throws);
            record->on_check = on_check;
            collected.Append(record);
        };
        bool shown_while_running = false;
        add(false, nullptr);
        // found just after the window took the first: it waits for the next message
        add(false, [&] { wait_taken(1, 5000); });
        // the time the pass needs to tell it, and no more: the next find follows it closely
        for (int i = 0; i < 30; ++i)
            add(true, [&] {
                if (taken < 2)
                    Sleep(10);
            });
        add(true, [&] { shown_while_running = wait_taken(2, 5000); });
        // found just after the window took the second: only the end of the pass tells it
        add(false, nullptr);
        // This record, at position 34, comes right after the third problem, so the pass is
        // stopped, paused or broken off while that find may still be untold.
        add(true, [&] {
            if (ending == STOPPED)
                engine->Stop();
            if (ending == PAUSED)
                engine->Pause(true);
        }, ending == FAILS);
        // Ten more valid records fill the list to 45, so a stop or a pause at position 34 has work
        // left to interrupt.
        while (collected.count < 45)
            add(true, nullptr);

        std::atomic<bool> done(false);
        bool completed = false;
        std::thread pass([&] {
            completed = engine->Verify_Category(1, 0.0f, collected, result, false);
            done = true;
        });
        bool shown_while_paused = false;
        ULONGLONG start = GetTickCount64();
        // The pass sends messages to this thread's window, so this thread must keep pumping until
        // the pass is done; joining at once would block both threads.
        while (!done && GetTickCount64() - start < 60000) {
            log.Pump_For(20);
            if (ending == PAUSED && engine->Is_Running() && !shown_while_paused &&
                (log.found.size() >= 3 || GetTickCount64() - start > 10000)) {
                // The third find has to arrive while the pass is held. After 10 seconds the pass
                // is resumed anyway, so a find that never came shows as a failed check.
                shown_while_paused = log.found.size() >= 3 && !done;
                engine->Pause(false);
            }
        }
        pass.join();
        log.Pump_For(100);
        log.on_message = nullptr;

        // A pause delays the pass but does not change its answer; a stop or a failing check makes
        // it return false.
        EXPECT_EQ(ending == ENDS || ending == PAUSED, completed);
        EXPECT_TRUE(shown_while_running);
        if (ending == PAUSED)
            EXPECT_TRUE(shown_while_paused);
        ASSERT_EQ(3, result.count);
        ASSERT_EQ(3u, log.found.size());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(result.items[i], log.found[i].item.record);
            EXPECT_EQ(1, log.found[i].item.index);
            EXPECT_EQ(i + 1, log.found[i].item.count);
        }
        std::vector<Engine_Message> counts = log.Of(WM_ENGINE_CATEGORY_COUNT);
        if (ending == FAILS) {
            EXPECT_TRUE(counts.empty());
        } else {
            // the final count comes after the last find
            size_t final_count = 0;
            for (size_t i = 0; i < log.messages.size(); ++i) {
                if (log.messages[i].message == WM_ENGINE_CATEGORY_COUNT)
                    final_count = i;
            }
            ASSERT_EQ(1u, counts.size());
            EXPECT_EQ(3, counts[0].lparam);
            // The message number kept with a find is its position in the log, so it can be
            // compared with the position of the final count.
            EXPECT_LT(log.found.back().message, final_count);
        }
        Free_All(collected);
        Free_All(result);
    }
}

TEST_F(Engine, FinalStatesFollowTheCategory)
{
    Run_Empty_Scan();
    // Problems in categories 1 and 15 end in the warning state, those in 2 and 14 in the plain
    // found state. Category 0 posts no closing state for a problem unless this is its last pass,
    // yet a pass of it without problems reports clean at once.
    struct Row {
        int index;
        bool last_pass;
        bool problem;
        int state; // -1: none posted
    } rows[] = {{2, false, true, ANIMATION_DONE_FOUND},  {1, false, true, ANIMATION_DONE_FOUND_WARNING},
                {14, false, true, ANIMATION_DONE_FOUND}, {15, false, true, ANIMATION_DONE_FOUND_WARNING},
                {0, false, true, -1},                    {0, true, true, ANIMATION_DONE_FOUND},
                {0, false, false, ANIMATION_DONE_CLEAN}, {13, false, false, ANIMATION_DONE_CLEAN}};
    for (const Row &row : rows) {
        log.Clear();
        AList<AKey_Descr *> collected(16);
        AList<AKey_Descr *> result(16);
        collected.Append(new Fake_Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineFake", L"x", !row.problem));
        EXPECT_TRUE(engine->Verify_Category(row.index, 0.0f, collected, result, row.last_pass));
        log.Pump_For(50);
        std::vector<Engine_Message> states = log.Of(WM_ENGINE_ANIMATION_STATE);
        ASSERT_FALSE(states.empty());
        if (row.state < 0) {
            // The one state left is the opening one, sent when the pass began.
            EXPECT_EQ(1u, states.size()) << row.index;
        } else {
            ASSERT_EQ(2u, states.size()) << row.index;
            EXPECT_EQ(row.state, states[1].lparam) << row.index;
        }
        Free_All(collected);
        Free_All(result);
    }
}

TEST_F(Engine, EmptyListPostsCountZeroAndCleanStateOnly)
{
    Run_Empty_Scan();
    AList<AKey_Descr *> collected(16);
    AList<AKey_Descr *> result(16);
    EXPECT_TRUE(engine->Verify_Category(6, 0.0f, collected, result, false));
    log.Pump_For(50);
    ASSERT_EQ(1u, log.Of(WM_ENGINE_CATEGORY_COUNT).size());
    EXPECT_EQ(0, log.Of(WM_ENGINE_CATEGORY_COUNT)[0].lparam);
    // Type counts are given for types present in the list, so an empty list yields none, whereas a
    // list of valid records yields one with 0.
    EXPECT_EQ(0u, log.Of(WM_ENGINE_TYPE_COUNT).size());
    EXPECT_EQ(ANIMATION_DONE_CLEAN, log.Of(WM_ENGINE_ANIMATION_STATE).back().lparam);
}

TEST_F(Engine, AFailingCheckEndsThePassWithAReportAndNoEndMessages)
{
    Run_Empty_Scan();
    AList<AKey_Descr *> collected(16);
    AList<AKey_Descr *> result(16);
    collected.Append(new Fake_Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineFake", L"fine", true));
    // The valid answer is never reached, because the check throws first; the pass must fail on the
    // exception alone.
    collected.Append(new Fake_Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineThrows", L"bad", true, true));
    EXPECT_FALSE(engine->Verify_Category(1, 0.0f, collected, result, false));
    log.Pump_For(50);
    EXPECT_EQ(0u, log.Of(WM_ENGINE_CATEGORY_COUNT).size());
    EXPECT_EQ(0u, log.Of(WM_ENGINE_TYPE_COUNT).size());
    // Just the opening state is there: a broken pass claims neither a count nor a clean or found
    // result.
    EXPECT_EQ(1u, log.Of(WM_ENGINE_ANIMATION_STATE).size());
    std::wstring text = GetProgramLog()->ReadAll().c_str();
    // The text is searched for in the whole program log, so the key path used by no other test
    // ties it to this record. 80000002 is HKEY_LOCAL_MACHINE in hex.
    EXPECT_NE(std::wstring::npos,
              text.find(L"Look for invalid keys. Scan Group: 1; Current invalid key hive: 80000002; Current invalid "
                        L"key name: bad; Current invalid key path: SOFTWARE\\HkEngineThrows; Current invalid key "
                        L"value: C:\\missing.ttf; Current invalid key value type: 1"));
    Free_All(collected);
}

TEST(CategoryScanner, ProblemTextNamesTheHiveInHexAndTheRecord)
{
    Fake_Record record(HKEY_CURRENT_USER, L"Software\\X", L"name", true);
    // Without a record the text ends after the key path; with one, its name, path, value and value
    // type follow. Both forms close with a line break.
    EXPECT_EQ(AString(L"Hive: 80000002; Key path: SOFTWARE\\Fonts\r\n"),
              CategoryScanner::Problem_Text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Fonts", nullptr));
    EXPECT_EQ(AString(L"Hive: 80000001; Key path: Software; Current key name: name; Current key path: Software\\X; "
                      L"Current key value: C:\\missing.ttf; Current key value type: 1\r\n"),
              CategoryScanner::Problem_Text(HKEY_CURRENT_USER, L"Software", &record));
}

TEST(CategoryScanner, AReportedFailureLetsTheScanGoOnAndAMissingKeyIsQuiet)
{
    ARegistry registry(nullptr);
    CategoryScanner scanner(&registry, nullptr, nullptr, nullptr);
    std::atomic<bool> run(true);
    scanner.Set_Run_Flag(&run);
    AList<AKey_Descr *> target(16);
    // A missing key gives false as there is nothing to scan, but it is no failure: the run flag
    // stays set and the failure count stays 0.
    EXPECT_FALSE(scanner.Scan_Fonts(HKEY_CURRENT_USER, L"Software\\HkEngineTestNoSuchKey", target));
    EXPECT_TRUE(run);
    EXPECT_EQ(0, target.count);
    EXPECT_EQ(0, scanner.Failure_Count());
    // A logged problem raises the failure count and leaves the run flag alone, so the remaining
    // scans still take place.
    scanner.LogProblem(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkEngineLogged", nullptr);
    EXPECT_TRUE(run);
    EXPECT_EQ(1, scanner.Failure_Count());
    std::wstring text = GetProgramLog()->ReadAll().c_str();
    EXPECT_NE(std::wstring::npos, text.find(L"Hive: 80000002; Key path: SOFTWARE\\HkEngineLogged"));
}
