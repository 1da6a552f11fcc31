// The update check: versions, the service's reply, the decision, and the download address
// rule, against a stand-in update service on the loopback interface.
#include <gtest/gtest.h>
#include <objbase.h>
#include <stdexcept>
#include <vector>
#include "LoopbackHttpServer.h"
#include "TestPaths.h"
#include "UpdateCheck.h"
#include "UpdateService.h"
#include "ProgramVersion.h"

namespace {
// Tests the update check from its smallest part upwards: packing and parsing version numbers,
// reading the service's XML, asking the service over HTTP, judging a download address, and the
// decision that follows. The service tests build settings with Settings_For, which point at a
// LoopbackHttpServer whose handler answers with a prepared reply, so Load_Update_Info does a real
// exchange on the loopback interface. Tests that read a reply first put a ComScope on the stack,
// and it has to outlive their use of COM. The decision test needs neither: FakeSource hands
// Check_For_Update a prepared answer and FakeUi logs the calls it gets, in order.
struct ComScope {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope()
    {
        // Each successful CoInitializeEx needs its own CoUninitialize. S_FALSE, given when the
        // thread was already initialised, counts as success and is balanced too; after a failure
        // such as a different apartment model there is nothing to undo, and an extra call would
        // take away someone else's initialisation.
        if (SUCCEEDED(result))
            CoUninitialize();
    }
};

// Puts result_text into the result element exactly as given, so a caller that wants to send XML
// has to escape it first, as Version_Data does. Unescaped markup would become child elements of
// the envelope instead of the text of the result.
std::string Reply_Envelope(const std::string &result_text)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<GetVersionInfoResponse xmlns=\"urn:test-update\"><GetVersionInfoResult>" +
           result_text + "</GetVersionInfoResult></GetVersionInfoResponse></soap:Body></soap:Envelope>";
}

// The service's XML text, escaped as it travels inside the result element.
std::string Version_Data(const char *main, const char *minor, const char *build1, const char *build2, const char *url)
{
    std::string text = "&lt;Data&gt;&lt;Version&gt;";
    // A null value leaves the element out altogether, while an empty string still writes it with
    // nothing inside. The names and values are not escaped here, only the brackets around them are
    // written in escaped form.
    auto part = [&](const char *name, const char *value) {
        if (value)
            text += std::string("&lt;") + name + "&gt;" + value + "&lt;/" + name + "&gt;";
    };
    part("main", main);
    part("minor", minor);
    part("build1", build1);
    part("build2", build2);
    text += "&lt;/Version&gt;&lt;DownloadLink&gt;";
    part("url", url);
    return text + "&lt;/DownloadLink&gt;&lt;/Data&gt;";
}

// The address carries the port this server listens on, so the settings fit only the server they
// were made from. The namespace ends in a slash because the SOAPAction expected below is the
// namespace with the method name put directly behind it.
UpdateSettings Settings_For(const LoopbackHttpServer &server)
{
    UpdateSettings settings;
    settings.service_url = server.Url(L"/updateservice.asmx");
    settings.service_namespace = L"urn:test-update/";
    settings.download_host = L"download.example.test";
    settings.publisher = L"Test Publisher";
    return settings;
}

// Two seconds for each of the three phases, so that a service that stops answering fails the test
// soon instead of holding up the whole run.
InternetTimeouts Short_Timeouts()
{
    InternetTimeouts timeouts;
    timeouts.connect_ms = 2000;
    timeouts.send_ms = 2000;
    timeouts.receive_ms = 2000;
    return timeouts;
}
}

TEST(UpdateVersion, ParsesFourPartsAfterAnySeparator)
{
    struct Case {
        const wchar_t *text;
        PackedVersion expected;
    } cases[] = {
        {L"2, 0, 1", Pack_Version(2, 0, 1, 0)},
        {L"2.0.1", Pack_Version(2, 0, 1, 0)},
        {L"3-1-2-7", Pack_Version(3, 1, 2, 7)},
        {L" 4 . 5 . 6 . 7", Pack_Version(4, 5, 6, 7)},
        {L"", 0},
        {L"x", 0},
        {L"2.x.5", Pack_Version(2, 0, 0, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, Parse_Version(c.text)) << "text \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
}

TEST(UpdateVersion, ComparesMainFirstThenEachLowerPart)
{
    struct Case {
        PackedVersion service, own;
        bool newer;
    } cases[] = {
        {Pack_Version(2, 0, 1, 1), Parse_Version(L"2, 0, 1"), true},
        {Pack_Version(2, 0, 1, 0), Parse_Version(L"2, 0, 1"), false},
        {Pack_Version(1, 9, 9, 9), Pack_Version(2, 0, 1, 0), false},
        {Pack_Version(2, 1, 0, 0), Pack_Version(2, 0, 65535, 65535), true},
        {Pack_Version(0, 0, 0, 1), 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.newer, c.service > c.own);
    // A part keeps only its low 16 bits: 65537 is 65536 + 1, so a main number of 65537 packs as 1
    // and does not spill over into anything else.
    EXPECT_EQ(Pack_Version(1, 0, 0, 0), Pack_Version(65537, 0, 0, 0));
}

TEST(UpdateVersion, ReadsTheProductVersionOfTheVersionBlock)
{
    // this test program carries "2, 0, 1"; the unversioned recorder beside it carries no version block
    EXPECT_EQ(L"2.0.1", Get_Product_Version());
    EXPECT_EQ(Pack_Version(2, 0, 1, 0), Get_Own_Version());
    // A file without a version block and a file that does not exist are answered alike, with an
    // empty text and no exception, so a caller cannot tell the two apart.
    std::wstring plain = TestPaths::Executable_Folder() + L"\\fake_unversioned.exe";
    EXPECT_EQ(L"", Get_Product_Version(plain.c_str()));
    EXPECT_EQ(L"", Get_Product_Version(L"C:\\no such folder\\none.exe"));
}

TEST(UpdateService, ReadsTheReplysFivePaths)
{
    ComScope com;
    UpdateInfo info;
    // The main number 65537 shows that the reply goes through the same packing as Pack_Version: it
    // comes out as 1, giving 1.2.3.4.
    ASSERT_EQ(UPDATE_INFO_READ,
              Read_Update_Info(L"<Data><Version><main>65537</main><minor>2</minor><build1>3</build1><build2>4</build2>"
                               L"</Version><DownloadLink><url>https://download.example.test/a.exe</url></DownloadLink></Data>",
                               info));
    EXPECT_EQ(Pack_Version(1, 2, 3, 4), info.version);
    EXPECT_EQ(L"https://download.example.test/a.exe", info.download_address);

    const wchar_t *incomplete[] = {
        L"<Data><Version><main>3</main><minor>0</minor><build1>0</build1></Version>"
        L"<DownloadLink><url>https://download.example.test/a.exe</url></DownloadLink></Data>",
        L"<Data><Version><main>3</main><minor>0</minor><build1>0</build1><build2>0</build2></Version></Data>",
        L"<Data><Version><main></main><minor>0</minor><build1>0</build1><build2>0</build2></Version>"
        L"<DownloadLink><url>u</url></DownloadLink></Data>",
        L"<Other/>",
    };
    for (const wchar_t *text : incomplete) {
        UpdateInfo partial;
        EXPECT_EQ(UPDATE_INFO_INCOMPLETE, Read_Update_Info(text, partial));
        EXPECT_EQ(0u, partial.version);
    }
    UpdateInfo bad;
    // Text that cannot be parsed throws, in contrast to the incomplete replies above, which are
    // reported by the return value. Callers have to handle both ways.
    EXPECT_THROW(Read_Update_Info(L"this is no xml", bad), std::runtime_error);
    // a document type declaration is refused like any other text that is not ours
    EXPECT_THROW(Read_Update_Info(L"<!DOCTYPE Data [<!ENTITY x SYSTEM \"file:///C:/windows/win.ini\">]><Data>&x;</Data>", bad),
                 std::runtime_error);
}

TEST(UpdateService, AsksTheServiceWithProductOneAndItsSoapAction)
{
    ComScope com;
    LoopbackHttpServer server([](const LoopbackRequest &) {
        LoopbackReply reply;
        reply.body = Reply_Envelope(Version_Data("2", "0", "1", "1", "https://download.example.test/setup.exe"));
        return reply;
    });
    ASSERT_NE(0, server.Port());
    UpdateInfo info;
    ASSERT_EQ(UPDATE_INFO_READ, Load_Update_Info(info, Settings_For(server), Short_Timeouts()));
    EXPECT_EQ(Pack_Version(2, 0, 1, 1), info.version);
    EXPECT_EQ(L"https://download.example.test/setup.exe", info.download_address);

    // Exactly one request is expected, so the service is not asked a second time for one check.
    // The quotes belong to the SOAPAction value itself, as SOAP 1.1 writes it, and the body has to
    // name the method in the same namespace, slash included.
    std::vector<LoopbackRequest> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/updateservice.asmx", requests[0].path);
    EXPECT_EQ("\"urn:test-update/GetVersionInfo\"", requests[0].Header("SOAPAction"));
    EXPECT_NE(std::string::npos, requests[0].body.find("<productID>1</productID>"));
    EXPECT_NE(std::string::npos, requests[0].body.find("<GetVersionInfo xmlns=\"urn:test-update/\">"));
}

// Three ways of getting no usable answer: an HTTP error, a good status with a body that is no
// envelope, and a port where the connection is refused. Each gives UPDATE_INFO_UNREACHABLE without
// an exception. Compare the next test, where the envelope is sound and only the text inside it is
// not: that one throws.
TEST(UpdateService, AServiceThatCannotBeAskedIsUnreachable)
{
    ComScope com;
    {
        LoopbackHttpServer server([](const LoopbackRequest &) {
            LoopbackReply reply;
            reply.status = 404;
            reply.body = "not here";
            return reply;
        });
        UpdateInfo info;
        EXPECT_EQ(UPDATE_INFO_UNREACHABLE, Load_Update_Info(info, Settings_For(server), Short_Timeouts()));
        EXPECT_EQ(0u, info.version);
    }
    {
        LoopbackHttpServer server([](const LoopbackRequest &) {
            LoopbackReply reply;
            reply.body = "garbage, not an envelope";
            return reply;
        });
        UpdateInfo info;
        EXPECT_EQ(UPDATE_INFO_UNREACHABLE, Load_Update_Info(info, Settings_For(server), Short_Timeouts()));
    }
    UpdateSettings refused;
    refused.service_url = L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::Free_Port()) + L"/updateservice.asmx";
    refused.service_namespace = L"urn:test-update/";
    UpdateInfo info;
    EXPECT_EQ(UPDATE_INFO_UNREACHABLE, Load_Update_Info(info, refused, Short_Timeouts()));
    EXPECT_EQ(L"", info.download_address);
}

TEST(UpdateService, AResultThatIsNoXmlRaisesInvalidXmlData)
{
    ComScope com;
    LoopbackHttpServer server([](const LoopbackRequest &) {
        LoopbackReply reply;
        reply.body = Reply_Envelope("plain words");
        return reply;
    });
    UpdateInfo info;
    // The message matters here, not just the type, so EXPECT_THROW would not do. FAIL only records
    // the failure and returns, it throws nothing, so the handler below cannot swallow it.
    try {
        Load_Update_Info(info, Settings_For(server), Short_Timeouts());
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ("Invalid xml data.", error.what());
    }
}

TEST(UpdateCheck, DownloadAddressesAreOnlyHttpsUrlsOfTheDownloadHost)
{
    struct Case {
        const wchar_t *address;
        bool allowed;
    } cases[] = {
        {L"https://download.example.test/setup.exe", true},
        // what is downloaded runs elevated: never over plain HTTP
        {L"http://download.example.test/setup.exe", false},
        {L"HTTP://download.example.test/setup.exe", false},
        {L"https://DOWNLOAD.example.test:8443/a/b.exe?x=1", true},
        {L"https://other.example.test/setup.exe", false},
        {L"https://download.example.test.evil.test/setup.exe", false},
        {L"https://download.example.test@evil.test/setup.exe", false},
        {L"https://evil.test@download.example.test/setup.exe", false},
        {L"ftp://download.example.test/setup.exe", false},
        {L"file://download.example.test/setup.exe", false},
        {L"\\\\download.example.test\\share\\setup.exe", false},
        {L"C:\\Windows\\System32\\calc.exe", false},
        {L"download.example.test/setup.exe", false},
        {L"", false},
        // a browser's command line splits at blanks and quotes: no extra arguments ride along
        {L"https://download.example.test/a\" --flag \"b.exe", false},
        {L"https://download.example.test/a b.exe", false},
        {L"https://download.example.test/a\tb.exe", false},
        {L"https://download.example.test/setup.exe\r\n", false},
        {L"https://download.example.test/a\x7F.exe", false},
        {L"https://download.example.test/a\x85.exe", false},
        {L"https://download.example.test/a%20b.exe", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.allowed, Is_Allowed_Download_Address(c.address, L"download.example.test"))
            << std::string(c.address, c.address + wcslen(c.address));
    // With no download host set no address can match, so even a plain HTTPS one is refused.
    EXPECT_FALSE(Is_Allowed_Download_Address(L"https://download.example.test/a.exe", L""));
}

namespace {
// Gives back what the test put in: it throws the same error that Load_Update_Info raises for a
// result that is no XML, or copies info and returns result. The copy is made whatever the result
// is, so rows for an unreachable service keep their version at 0.
struct FakeSource : UpdateInfoSource {
    Update_Info_Result result = UPDATE_INFO_READ;
    UpdateInfo info;
    bool throws = false;
    Update_Info_Result Load(UpdateInfo &out) override
    {
        if (throws)
            throw std::runtime_error("Invalid xml data.");
        out = info;
        return result;
    }
};

// Answers the two questions of the check from accept and job_ends and logs each call by a short
// name. The order of the entries is what the tests compare, so a new method of the interface has
// to add its own name to calls.
struct FakeUi : UpdateCheckUi {
    bool accept = true;
    bool job_ends = true;
    std::vector<std::string> calls;
    std::wstring opened;
    bool Offer_Download() override
    {
        calls.push_back("offer");
        return accept;
    }
    void Show_Latest_Version() override { calls.push_back("latest"); }
    void Show_Could_Not_Check() override { calls.push_back("could not check"); }
    bool Stop_Job_And_Wait() override
    {
        calls.push_back("stop");
        return job_ends;
    }
    void Open_Download_Address(const std::wstring &address) override
    {
        calls.push_back("open");
        opened = address;
    }
    void End_Program() override { calls.push_back("end"); }
};
}

TEST(UpdateCheck, TheDecisionOfEachAnswer)
{
    UpdateSettings settings;
    settings.download_host = L"download.example.test";
    const PackedVersion own = Parse_Version(L"2, 0, 1");
    using Calls = std::vector<std::string>;
    struct Case {
        const char *name;
        Update_Info_Result result;
        PackedVersion version;
        const wchar_t *url;
        // The order of the flags in each row: the check runs by itself, the user accepts, the
        // running job ends, the source throws.
        bool automatic, accept, job_ends, throws;
        Update_Check_Outcome outcome;
        Calls calls;
    } cases[] = {
        {"newer, taken", UPDATE_INFO_READ, Pack_Version(2, 0, 1, 1), L"https://download.example.test/s.exe", false, true,
         true, false, UPDATE_CHECK_DOWNLOADING, {"offer", "stop", "open", "end"}},
        {"newer at start, taken", UPDATE_INFO_READ, Pack_Version(3, 0, 0, 0), L"https://download.example.test/s.exe", true,
         true, true, false, UPDATE_CHECK_DOWNLOADING, {"offer", "stop", "open", "end"}},
        {"newer, declined", UPDATE_INFO_READ, Pack_Version(2, 0, 1, 1), L"https://download.example.test/s.exe", false,
         false, true, false, UPDATE_CHECK_DECLINED, {"offer"}},
        {"newer, the job does not end", UPDATE_INFO_READ, Pack_Version(2, 0, 1, 1), L"https://download.example.test/s.exe",
         false, true, false, false, UPDATE_CHECK_JOB_STILL_RUNNING, {"offer", "stop"}},
        {"same, manual", UPDATE_INFO_READ, Pack_Version(2, 0, 1, 0), L"https://download.example.test/s.exe", false, true,
         true, false, UPDATE_CHECK_LATEST, {"latest"}},
        {"same, automatic", UPDATE_INFO_READ, Pack_Version(2, 0, 1, 0), L"https://download.example.test/s.exe", true, true,
         true, false, UPDATE_CHECK_LATEST, {}},
        {"older, manual", UPDATE_INFO_READ, Pack_Version(1, 9, 9, 9), L"https://download.example.test/s.exe", false, true,
         true, false, UPDATE_CHECK_LATEST, {"latest"}},
        {"incomplete reply, manual", UPDATE_INFO_INCOMPLETE, 0, L"", false, true, true, false, UPDATE_CHECK_LATEST,
         {"latest"}},
        {"unreachable, manual", UPDATE_INFO_UNREACHABLE, 0, L"", false, true, true, false, UPDATE_CHECK_NOT_CHECKED,
         {"could not check"}},
        {"unreachable, automatic", UPDATE_INFO_UNREACHABLE, 0, L"", true, true, true, false, UPDATE_CHECK_NOT_CHECKED, {}},
        {"newer on a foreign host, manual", UPDATE_INFO_READ, Pack_Version(9, 0, 0, 0), L"file://C:/evil.exe", false, true,
         true, false, UPDATE_CHECK_NOT_CHECKED, {"could not check"}},
        {"no xml, manual", UPDATE_INFO_READ, 0, L"", false, true, true, true, UPDATE_CHECK_INVALID_REPLY, {}},
    };
    for (const Case &c : cases) {
        FakeSource source;
        source.result = c.result;
        source.info.version = c.version;
        source.info.download_address = c.url;
        source.throws = c.throws;
        FakeUi ui;
        ui.accept = c.accept;
        ui.job_ends = c.job_ends;
        EXPECT_EQ(c.outcome, Check_For_Update(c.automatic, own, settings, source, ui)) << c.name;
        EXPECT_EQ(c.calls, ui.calls) << c.name;
        // The address is compared only where one was opened; in the other rows the list of calls
        // already shows that "open" did not happen.
        if (c.outcome == UPDATE_CHECK_DOWNLOADING)
            EXPECT_EQ(c.url, ui.opened) << c.name;
    }
}
