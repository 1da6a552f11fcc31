/*
 * Tests the System Restore wrapper, its conversion of WMI times, and the COM sink that receives
 * WMI's answers. Most tests use a Rig, which puts SystemRestore over a Fake_Provider: a test sets
 * the fake's results, calls the wrapper, then reads what the fake recorded and which signals
 * fired. The end of a restore arrives on another thread and reaches the signals only once the
 * wrapper's own thread pumps its messages, so such tests must call Pump before they check. The
 * sink tests drive reference counts and signals directly, and the last test runs the wrapper over
 * the real WmiRestoreProvider.
 */
#include <gtest/gtest.h>
#include "SystemRestore.h"
#include "SystemRestoreQuerySink.h"
#include "WmiRestoreProvider.h"

#include <wbemidl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <boost/date_time/posix_time/posix_time.hpp>

using namespace Common::Win;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {
// The restore service as a real Windows answers, with the failures it can give.
class Fake_Provider : public RestoreProvider {
public:
    void Connect() override { ++connects; }
    HRESULT List(std::vector<RestorePointRow> &out) override
    {
        // On failure the output is left alone, so the wrapper has to go by the result and not by
        // an empty list.
        if (SUCCEEDED(list_result))
            out = rows;
        return list_result;
    }
    Call_Result Create(const std::wstring &description, int type, int event) override
    {
        ++creates;
        created_description = description;
        created_type = type;
        created_event = event;
        return create_result;
    }
    HRESULT Start_Restore(int sequence, Restore_Done done) override
    {
        restored_sequence = sequence;
        // The callback is kept only when the start succeeds; after a refused start pending stays
        // empty, and Complete_From_Another_Thread would fail its assertion.
        if (SUCCEEDED(start_result))
            pending = done;
        return start_result;
    }

    int connects = 0, creates = 0;
    std::vector<RestorePointRow> rows;
    HRESULT list_result = S_OK;
    // In order: whether the method could be called at all, the result of the call, and the value
    // the service returned. A point counts as made only with true, a success code and 0.
    Call_Result create_result{true, S_OK, 0};
    std::wstring created_description;
    int created_type = 0, created_event = 0;
    HRESULT start_result = S_OK;
    // No test asks for sequence -1, so this value means that no restore was requested.
    int restored_sequence = -1;
    Restore_Done pending;
};

// One wrapper over a fake, with its signals counted.
struct Rig {
    Rig()
    {
        auto owned = std::make_unique<Fake_Provider>();
        // The raw pointer is taken before the move, which leaves owned null. The wrapper owns the
        // fake from then on, so the pointer is good only as long as restore lives.
        fake = owned.get();
        // The wrapper's wait is replaced by a note of its length, so tests can check a ten-second
        // pause without spending it. This and the slots below capture this, so a rig must stay
        // where it was built.
        restore = std::make_unique<SystemRestore>(std::move(owned), [this](DWORD ms) { sleeps.push_back(ms); });
        restore->CreateFailed.connect([this](HRESULT code, const std::wstring &text) {
            create_failures.push_back(code);
            last_text = text;
        });
        restore->RestoreFinished.connect([this] {
            ++finished;
            signal_thread = GetCurrentThreadId();
        });
        restore->RestoreFailed.connect([this](HRESULT code, const std::wstring &text) {
            restore_failures.push_back(code);
            last_text = text;
            signal_thread = GetCurrentThreadId();
        });
    }
    // What a completion posted to this thread brings.
    void Pump()
    {
        MSG message;
        // The null window takes messages for any window of this thread as well as those posted to
        // the thread itself. PeekMessageW does not block, so the loop ends when the queue is
        // empty.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // WMI reports the end of a restore from a thread of its own.
    void Complete_From_Another_Thread(HRESULT result, DWORD return_value)
    {
        ASSERT_TRUE(static_cast<bool>(fake->pending));
        // The join ensures the callback has returned before the test pumps, and keeps the captured
        // references valid while the thread runs.
        std::thread wmi([&] { fake->pending(result, return_value); });
        wmi.join();
    }

    Fake_Provider *fake;
    std::unique_ptr<SystemRestore> restore;
    std::vector<DWORD> sleeps;
    std::vector<HRESULT> create_failures, restore_failures;
    std::wstring last_text;
    int finished = 0;
    DWORD signal_thread = 0;
};

RestorePointRow Row(const wchar_t *description, int type, int event, int sequence, const wchar_t *time)
{
    RestorePointRow row;
    row.description = std::wstring(description);
    row.restore_point_type = type;
    row.event_type = event;
    row.sequence_number = sequence;
    row.creation_time = std::wstring(time);
    return row;
}

// Bias is in minutes and UTC = local + bias, so -60 is an hour east. The zeroed change dates mean
// a zone without summer time.
TIME_ZONE_INFORMATION Zone(LONG bias)
{
    TIME_ZONE_INFORMATION zone = {};
    zone.Bias = bias;
    return zone;
}

// UTC+0 in winter, UTC+1 from the last Sunday of March to the last Sunday of October
TIME_ZONE_INFORMATION Zone_With_Summer_Time()
{
    TIME_ZONE_INFORMATION zone = {};
    zone.Bias = 0;
    zone.StandardDate.wMonth = 10;
    // With no year set, day 5 means the last such weekday of the month, and the zeroed weekday is
    // Sunday. Each hour is in the local time in force just before the change: 02:00 summer time in
    // October and 01:00 winter time in March are both 01:00 UTC.
    zone.StandardDate.wDay = 5;
    zone.StandardDate.wHour = 2;
    zone.DaylightDate.wMonth = 3;
    zone.DaylightDate.wDay = 5;
    zone.DaylightDate.wHour = 1;
    // Added to Bias while summer time is in force: 0 - 60 = -60, so 10:30 UTC in July becomes
    // 11:30, while January stays at 10:30.
    zone.DaylightBias = -60;
    return zone;
}
}

TEST(RestorePointTime, WmiDateTimesBecomeLocalTime)
{
    // The digits are read as UTC and the offset at the end is not applied. In "five hours west"
    // 10:30 less 300 minutes gives 05:30; using the -300 as well would bring it back to 10:30.
    struct {
        const char *what;
        const wchar_t *wmi;
        TIME_ZONE_INFORMATION zone;
        const char *local; // null: not-a-date-time
    } cases[] = {
        {"an hour east of UTC", L"20100512103000.000000-000", Zone(-60), "2010-05-12 11:30:00"},
        {"fraction kept", L"20100512134530.250000+000", Zone(0), "2010-05-12 13:45:30.250000"},
        {"five hours west", L"20100512103000.000000-300", Zone(300), "2010-05-12 05:30:00"},
        {"over midnight into a new year", L"20101231233000.000000+000", Zone(-60), "2011-01-01 00:30:00"},
        {"no fraction, no offset", L"20100512103000", Zone(-120), "2010-05-12 12:30:00"},
        {"summer time counts", L"20100712103000.000000+060", Zone_With_Summer_Time(), "2010-07-12 11:30:00"},
        {"winter time", L"20100112103000.000000+000", Zone_With_Summer_Time(), "2010-01-12 10:30:00"},
        {"empty", L"", Zone(0), nullptr},
        {"too short", L"20100512", Zone(0), nullptr},
        {"not digits", L"2010O512103000.000000+000", Zone(0), nullptr},
        {"month 13", L"20101312103000.000000+000", Zone(0), nullptr},
        {"hour 25", L"20100512253000.000000+000", Zone(0), nullptr},
        {"minute 60", L"20100512106000.000000+000", Zone(0), nullptr},
        {"fraction with letters", L"20100512103000.00x000+000", Zone(0), nullptr},
        {"not ASCII", L"2010051210300\u00e9.000000+000", Zone(0), nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Malformed text must come back as not-a-date-time and not as an exception, whether its
        // shape is wrong (too short, a letter O for a zero) or a field is out of range (month 13,
        // hour 25, minute 60).
        ptime local = SystemRestore::Local_Creation_Time(c.wmi, c.zone);
        if (!c.local)
            EXPECT_TRUE(local.is_not_a_date_time()) << boost::posix_time::to_simple_string(local);
        else
            EXPECT_EQ(time_from_string(c.local), local) << boost::posix_time::to_simple_string(local);
    }
}

TEST(SystemRestoreList, PointsComeInTheServicesOrderWithMissingValuesMadeSafe)
{
    Rig rig;
    rig.fake->rows.push_back(Row(L"A", 0, 100, 1, L"20100512103000.000000-000"));
    rig.fake->rows.push_back(Row(L"B", 10, 101, 2, L"20100513103000.500000-000"));
    rig.fake->rows.push_back(Row(L"C", 12, 102, 3, L"20100514103000.000000-000"));
    rig.fake->rows.push_back(RestorePointRow()); // every value missing, as Wine's one point
    std::vector<RestorePointRecord> points = rig.restore->ListPoints();

    // The expected times are worked out with the machine's own zone, as the list is in local time;
    // fixed texts would pass in one zone only.
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    ASSERT_EQ(4u, points.size());
    const wchar_t *names[] = {L"A", L"B", L"C"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::wstring(names[i]), points[i].description);
        EXPECT_EQ(rig.fake->rows[i].restore_point_type, points[i].restore_point_type);
        EXPECT_EQ(rig.fake->rows[i].event_type, points[i].event_type);
        EXPECT_EQ(i + 1, points[i].sequence_number);
        EXPECT_EQ(SystemRestore::Local_Creation_Time(*rig.fake->rows[i].creation_time, zone), points[i].creation_time);
        // Makes sure that the equality above compared two real times and not two failed
        // conversions.
        EXPECT_FALSE(points[i].creation_time.is_special());
    }
    // A row without values still yields a record: an empty description, zeros, and not-a-date-time
    // for the missing time.
    EXPECT_EQ(L"", points[3].description);
    EXPECT_EQ(0, points[3].restore_point_type);
    EXPECT_EQ(0, points[3].event_type);
    EXPECT_EQ(0, points[3].sequence_number);
    EXPECT_TRUE(points[3].creation_time.is_not_a_date_time());
}

TEST(SystemRestoreList, NoPointsGiveAnEmptyListAndAFailedEnumerationThrows)
{
    Rig rig;
    // No points is a normal answer. Only a failed result from the provider, set next, turns into
    // an exception.
    EXPECT_TRUE(rig.restore->ListPoints().empty());
    rig.fake->list_result = WBEM_E_ACCESS_DENIED;
    try {
        rig.restore->ListPoints();
        FAIL() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ("Can't receive Restore Points.", error.what());
    }
}

TEST(SystemRestoreConnect, EachConnectAsksTheServiceAgain)
{
    Rig rig;
    rig.restore->Connect();
    rig.restore->Connect();
    // A second Connect is passed on too; the wrapper does not skip it because it is already
    // connected.
    EXPECT_EQ(2, rig.fake->connects);
}

TEST(SystemRestoreCreate, AMadePointWaitsTenSecondsAndReportsNoFailure)
{
    Rig rig;
    EXPECT_TRUE(rig.restore->CreatePoint(L"Quillmark Hivekeeper"));
    EXPECT_EQ(L"Quillmark Hivekeeper", rig.fake->created_description);
    // The caller gives only the description; the wrapper itself supplies type 10 and event 100.
    EXPECT_EQ(10, rig.fake->created_type);
    EXPECT_EQ(100, rig.fake->created_event);
    EXPECT_EQ(std::vector<DWORD>{10000}, rig.sleeps);
    EXPECT_TRUE(rig.create_failures.empty());
}

TEST(SystemRestoreCreate, FailuresAreReportedWithTheSystemsError)
{
    // The first failing stage decides the code. A method that could not be called reports its own
    // code, or WBEM_E_FAILED if that code is S_OK; a failed call reports its result; a nonzero
    // return value is wrapped as an HRESULT, so ERROR_SERVICE_DISABLED (1058, 0x422) becomes
    // 0x80070422.
    struct {
        const char *what;
        RestoreProvider::Call_Result result;
        HRESULT reported;
        // The pause depends on the method having been called, not on success: both rows whose
        // first field is true wait once.
        bool waits;
    } cases[] = {
        {"method not available", {false, static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED), 0},
         static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED), false},
        {"method not set up, no code", {false, S_OK, 0}, static_cast<HRESULT>(WBEM_E_FAILED), false},
        {"the call failed", {true, E_ACCESSDENIED, 0}, E_ACCESSDENIED, true},
        {"the service refused", {true, S_OK, ERROR_SERVICE_DISABLED}, HRESULT_FROM_WIN32(ERROR_SERVICE_DISABLED), true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.fake->create_result = c.result;
        EXPECT_FALSE(rig.restore->CreatePoint(L"Quillmark Hivekeeper"));
        EXPECT_EQ(std::vector<HRESULT>{c.reported}, rig.create_failures);
        EXPECT_FALSE(rig.last_text.empty());
        EXPECT_EQ(c.waits ? 1u : 0u, rig.sleeps.size());
    }
}

TEST(SystemRestoreRestore, CompletionArrivesOnTheWrappersThreadOnce)
{
    Rig rig;
    EXPECT_TRUE(rig.restore->RestorePoint(7));
    EXPECT_EQ(7, rig.fake->restored_sequence);
    // Pumping before any completion shows that a successful start alone does not count as a
    // finished restore.
    rig.Pump();
    EXPECT_EQ(0, rig.finished);
    rig.Complete_From_Another_Thread(S_OK, 0);
    rig.Pump();
    EXPECT_EQ(1, rig.finished);
    EXPECT_TRUE(rig.restore_failures.empty());
    // The callback ran on the other thread, yet the slot must have run on this one, so slots can
    // use data of the wrapper's thread without a lock.
    EXPECT_EQ(GetCurrentThreadId(), rig.signal_thread);
}

TEST(SystemRestoreRestore, ARestoreThatCannotStartOrEndsInErrorIsAFailure)
{
    {
        Rig rig;
        rig.fake->start_result = WBEM_E_FAILED; // what Wine answers
        EXPECT_FALSE(rig.restore->RestorePoint(3));
        // A refused start is reported during the call itself, before any message is pumped.
        EXPECT_EQ(std::vector<HRESULT>{static_cast<HRESULT>(WBEM_E_FAILED)}, rig.restore_failures);
        rig.Pump();
        EXPECT_EQ(0, rig.finished);
        EXPECT_FALSE(rig.last_text.empty());
    }
    // A successful result is not enough: with S_OK and ERROR_INVALID_PARAMETER (87, 0x57) the
    // restore has failed, with code 0x80070057.
    struct {
        HRESULT result;
        DWORD return_value;
        HRESULT reported;
    } endings[] = {
        {static_cast<HRESULT>(WBEM_E_ACCESS_DENIED), 0, static_cast<HRESULT>(WBEM_E_ACCESS_DENIED)},
        {S_OK, ERROR_INVALID_PARAMETER, HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
    };
    for (auto &ending : endings) {
        Rig rig;
        EXPECT_TRUE(rig.restore->RestorePoint(4));
        rig.Complete_From_Another_Thread(ending.result, ending.return_value);
        rig.Pump();
        EXPECT_EQ(0, rig.finished);
        EXPECT_EQ(std::vector<HRESULT>{ending.reported}, rig.restore_failures);
    }
}

TEST(SystemRestoreRestore, ACompletionAfterTheWrapperIsGoneReachesNobody)
{
    RestoreProvider::Restore_Done late;
    {
        Rig rig;
        EXPECT_TRUE(rig.restore->RestorePoint(5));
        // Copies the callback out, because the fake that holds it is destroyed with the rig at the
        // end of this block.
        late = rig.fake->pending;
    }
    std::thread wmi([&] { late(S_OK, 0); });
    wmi.join();
    MSG message;
    // Delivers whatever the late call may have posted. There is no value to compare; the test
    // shows that neither the call nor its message needs the destroyed wrapper.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

TEST(SystemRestoreErrors, TextsNameTheCode)
{
    std::wstring text = SystemRestore::Error_Text(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_NE(std::wstring::npos, text.find(L"0x80070005"));
    // The code alone takes 10 characters, so a longer text must hold more than the number.
    EXPECT_GT(text.size(), 12u);
    EXPECT_NE(std::wstring::npos, SystemRestore::Error_Text(static_cast<HRESULT>(0x8004FFFF)).find(L"0x8004FFFF"));
}

namespace {
// Counts the markers held by a sink's slots, which lets a test see the sink's deletion without
// touching the freed object.
int sinks_alive = 0;
struct Alive_Marker {
    Alive_Marker() { ++sinks_alive; }
    ~Alive_Marker() { --sinks_alive; }
};
}

TEST(SystemRestoreSink, CountsReferencesAnswersItsInterfacesAndDeletesItselfAtZero)
{
    auto *sink = new Private::SystemRestoreQuerySink();
    // A new sink starts at zero references, so its creator must call AddRef before handing it out.
    EXPECT_EQ(0, sink->Get_Reference_Count());
    auto marker = std::make_shared<Alive_Marker>();
    sink->status_signal.connect([marker](LONG, HRESULT, BSTR, IWbemClassObject *) {});
    // From here the slot holds the only share of the marker, so the marker goes when the sink's
    // signal is destroyed.
    marker.reset();
    EXPECT_EQ(1, sinks_alive);

    EXPECT_EQ(1u, sink->AddRef());
    void *answer = nullptr;
    EXPECT_EQ(S_OK, sink->QueryInterface(IID_IUnknown, &answer));
    EXPECT_EQ(static_cast<IWbemObjectSink *>(sink), answer);
    EXPECT_EQ(S_OK, sink->QueryInterface(IID_IWbemObjectSink, &answer));
    EXPECT_EQ(static_cast<IWbemObjectSink *>(sink), answer);
    // One reference from AddRef and one from each successful QueryInterface, which the three
    // Release calls below must balance.
    EXPECT_EQ(3, sink->Get_Reference_Count());
    // A non-null value beforehand, so the null found afterwards proves that the refused query
    // cleared the pointer.
    answer = &answer;
    EXPECT_EQ(E_NOINTERFACE, sink->QueryInterface(IID_IDispatch, &answer));
    EXPECT_EQ(nullptr, answer);
    EXPECT_EQ(2u, sink->Release());
    EXPECT_EQ(1u, sink->Release());
    EXPECT_EQ(1, sinks_alive);
    EXPECT_EQ(0u, sink->Release());
    EXPECT_EQ(0, sinks_alive);
}

TEST(SystemRestoreSink, ForwardsStatusAndObjectsAndLetsASlotCallBackIn)
{
    auto *sink = new Private::SystemRestoreQuerySink();
    // This reference must outlast the slot calls. The slot below takes the count from 1 to 2 and
    // back; starting from 0, its Release would delete the sink while its signal is still running.
    sink->AddRef();
    std::vector<LONG> flags_seen;
    int completes = 0;
    sink->status_signal.connect([&](LONG flags, HRESULT result, BSTR, IWbemClassObject *) {
        flags_seen.push_back(flags);
        if (flags == WBEM_STATUS_COMPLETE && SUCCEEDED(result))
            ++completes;
        void *self = nullptr;
        // the lock is recursive: a slot may call into the sink on the same thread
        if (SUCCEEDED(sink->QueryInterface(IID_IUnknown, &self)))
            sink->Release();
    });
    // Starts at -1 so that the 0 expected below can only have come from the slot.
    LONG indicated = -1;
    sink->indicate_signal.connect([&](LONG count, IWbemClassObject **) { indicated = count; });

    EXPECT_EQ(WBEM_S_NO_ERROR, sink->SetStatus(WBEM_STATUS_PROGRESS, S_OK, nullptr, nullptr));
    EXPECT_EQ(0, completes);
    EXPECT_EQ(WBEM_S_NO_ERROR, sink->SetStatus(WBEM_STATUS_COMPLETE, S_OK, nullptr, nullptr));
    EXPECT_EQ(1, completes);
    EXPECT_EQ((std::vector<LONG>{WBEM_STATUS_PROGRESS, WBEM_STATUS_COMPLETE}), flags_seen);
    EXPECT_EQ(WBEM_S_NO_ERROR, sink->Indicate(0, nullptr));
    EXPECT_EQ(0, indicated);
    EXPECT_EQ(0u, sink->Release());
}

// Wine's System Restore is a stub: every call must fail cleanly through the real path.
TEST(SystemRestoreWmi, TheRealServiceUnderWineFailsCleanly)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        std::vector<DWORD> sleeps;
        int create_failed = 0, restore_failed = 0, finished = 0;
        SystemRestore restore(std::make_unique<WmiRestoreProvider>(), [&](DWORD ms) { sleeps.push_back(ms); });
        restore.CreateFailed.connect([&](HRESULT code, const std::wstring &) {
            EXPECT_TRUE(FAILED(code));
            ++create_failed;
        });
        restore.RestoreFailed.connect([&](HRESULT code, const std::wstring &) {
            EXPECT_TRUE(FAILED(code));
            ++restore_failed;
        });
        restore.RestoreFinished.connect([&] { ++finished; });

        // before Connect there is no service to ask
        EXPECT_THROW(restore.ListPoints(), std::runtime_error);
        // Unlike ListPoints, which throws, creating and restoring report failure by returning
        // false and raising their signal once for each call.
        EXPECT_FALSE(restore.CreatePoint(L"Quillmark Hivekeeper"));
        EXPECT_FALSE(restore.RestorePoint(1));
        EXPECT_EQ(1, create_failed);
        EXPECT_EQ(1, restore_failed);

        restore.Connect();
        restore.Connect();
        std::vector<RestorePointRecord> points;
        // whatever the stub lists (its points carry no values) is read without a failure
        EXPECT_NO_THROW(points = restore.ListPoints());
        EXPECT_FALSE(restore.CreatePoint(L"Quillmark Hivekeeper"));
        EXPECT_FALSE(restore.RestorePoint(1));
        EXPECT_EQ(2, create_failed);
        EXPECT_EQ(2, restore_failed);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        EXPECT_EQ(0, finished);
        // The wrapper waits only after the create method was really called, so an empty list means
        // neither attempt got that far.
        EXPECT_TRUE(sleeps.empty());
    }
    // Comes after the inner block, so the wrapper and its provider are destroyed while COM is
    // still initialised on this thread.
    CoUninitialize();
}
