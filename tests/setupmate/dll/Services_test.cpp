/*
 * Drives the country lookup and the uninstall report against loopback HTTP servers, checking what
 * goes out on the wire and what ends up in the registry. A fixture test first has the maker key
 * and the service settings removed, then points a setting at a server, calls an export by ordinal,
 * and reads the stored value or the requests the server recorded. Settings and product values must
 * be in place before the call, since the export takes nothing but the installation handle. The
 * parsing of a country answer is also tested directly, without DLL or server.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <chrono>
#include <string>

#include "CountryLookup.h"
#include "LoopbackHttpServer.h"
#include "ProgramIdentity.h"
#include "ServiceSettings.h"
#include "SetupmateDll.h"
#include "TestMachineSettings.h"

using namespace SetupmateDll;

namespace {
// Relative to HKEY_CURRENT_USER, the root under which Read_Raw and Write_Text open it.
const wchar_t *const Product = ProgramIdentity::Product_Key;

LoopbackReply Answer(int status, const std::string &body)
{
    LoopbackReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// The inner Country tags are escaped, as text inside the string element, and the parser looks for
// them in that form. The code is inserted as it is, so a test can put markup such as "<1" in its
// place.
std::string Country_Answer(const std::string &code)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://geo.example/\">&lt;Country&gt;" + code +
           "&lt;/Country&gt;</string>";
}

// The same state is cleared before and after a test, so neither an aborted earlier run nor the
// previous test can supply a value that the next one reads.
class SetupmateServices : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the DLL.
        ASSERT_NE(Module(), nullptr);
        Remove_Maker_Key();
        Remove_Service_Settings();
    }
    void TearDown() override
    {
        Remove_Maker_Key();
        Remove_Service_Settings();
    }
    static void Remove_Service_Settings()
    {
        for (const wchar_t *name : {ServiceSettings::Statistics_Service_Value, ServiceSettings::Statistics_Namespace_Value,
                                    ServiceSettings::Country_Service_Value})
            TestMachineSettings::Remove(name);
    }

    // COUNTRY_ISO2 as stored, with whatever terminator it has
    static std::wstring Stored_Country()
    {
        std::wstring raw;
        DWORD type = 0, size = 0;
        // A missing value and one of another type both become "(none)", which equals no country
        // code a test expects.
        if (!Read_Raw(Product, L"COUNTRY_ISO2", raw, type, size) || type != REG_SZ)
            return L"(none)";
        return raw;
    }
};
}

TEST(CountryCode, IsTheTwoLettersBeforeTheFirstClosingTag)
{
    // The two characters before the first escaped closing tag count, in upper case, and only if
    // both are ASCII letters; otherwise the result is US. With an empty element those two
    // characters are "t;", the end of the opening tag's "&gt;", so the semicolon leads to US. A
    // lone "D" has too few characters before the tag, and unescaped tags are not recognised.
    struct Case {
        const wchar_t *answer;
        const wchar_t *code;
    } cases[] = {
        {L"&lt;Country&gt;DE&lt;/Country&gt;", L"DE"},
        {L"&lt;Country&gt;fr&lt;/Country&gt;", L"FR"},
        {L"xxAT&lt;/Country&gt; yyCH&lt;/Country&gt;", L"AT"},
        {L"&lt;Country&gt;&lt;/Country&gt;", L"US"},
        {L"D&lt;/Country", L"US"},
        {L"&lt;/Country", L"US"},
        {L"&lt;Country&gt;1'&lt;/Country&gt;", L"US"},
        {L"&lt;Country&gt;\u00C4\u00D6&lt;/Country&gt;", L"US"},
        {L"<Country>DE</Country>", L"US"},
        {L"", L"US"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountryLookup::Code_From_Answer(c.answer), c.code) << c.answer;
}

TEST_F(SetupmateServices, TheCountryLookupAsksTheServiceOfTheSettings)
{
    // Declared before the server because the handler holds a reference to it: locals are destroyed
    // in reverse order, so the text outlives the server.
    std::string body = Country_Answer("DE");
    LoopbackHttpServer server([&](const LoopbackRequest &) { return Answer(200, body); });
    // the installer's setting under HKLM; one under HKCU, which any program of the user
    // writes, counts for nothing
    LoopbackHttpServer planted([&](const LoopbackRequest &) { return Answer(200, Country_Answer("XX")); });
    TestMachineSettings::Set(ServiceSettings::Country_Service_Value, server.Base_Url());
    TestMachineSettings::Set(HKEY_CURRENT_USER, ServiceSettings::Country_Service_Value, planted.Base_Url());
    EXPECT_EQ(Call(SetCounrtyIso2), 0u);
    // Read_Raw keeps a stored terminator, so this also pins the size: "DE" must be 4 bytes. With a
    // terminator it would be 6 bytes, read back as three characters, and the comparison would
    // fail.
    EXPECT_EQ(Stored_Country(), std::wstring(L"DE"));
    EXPECT_TRUE(planted.Requests().empty());
    std::vector<LoopbackRequest> seen = server.Requests();
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/ipservice.asmx/GetCountryISO2");
}

TEST_F(SetupmateServices, ACountryAnswerThatIsNotUsableGivesUs)
{
    // Two of the replies carry a valid DE that must still be refused: the one with HTTP 500
    // because of its status alone, the oversized one because 70000 spaces stand before the answer.
    struct Case {
        const char *what;
        LoopbackReply reply;
    } cases[] = {
        {"no tag", Answer(200, "<string>DE</string>")},
        {"garbage", Answer(200, "\x01\x02\xff garbage")},
        {"not letters", Answer(200, Country_Answer("<1"))},
        {"HTTP 500", Answer(500, Country_Answer("DE"))},
        {"a body beyond the cap", Answer(200, std::string(70000, ' ') + Country_Answer("DE"))},
        {"no answer", LoopbackReply::Close()},
    };
    for (Case &c : cases) {
        LoopbackReply reply = c.reply;
        LoopbackHttpServer server([reply](const LoopbackRequest &) { return reply; });
        TestMachineSettings::Set(ServiceSettings::Country_Service_Value, server.Base_Url());
        // Overwrites the US of the previous round, so the US found below must come from this call.
        Write_Text(Product, L"COUNTRY_ISO2", L"--");
        EXPECT_EQ(Call(SetCounrtyIso2), 0u) << c.what;
        EXPECT_EQ(Stored_Country(), std::wstring(L"US")) << c.what;
    }
}

TEST_F(SetupmateServices, AnAnswerWithoutContentLengthIsReadToItsEnd)
{
    LoopbackReply reply = Answer(200, Country_Answer("NL"));
    // Without the header the client cannot know the length in advance. NL differs from the US
    // fallback, so finding it stored proves that the body was read and parsed.
    reply.content_length = false;
    LoopbackHttpServer server([reply](const LoopbackRequest &) { return reply; });
    TestMachineSettings::Set(ServiceSettings::Country_Service_Value, server.Base_Url());
    EXPECT_EQ(Call(SetCounrtyIso2), 0u);
    EXPECT_EQ(Stored_Country(), std::wstring(L"NL"));
}

TEST_F(SetupmateServices, AnUnreachableStalledOrMisconfiguredCountryServiceGivesUsInTime)
{
    LoopbackHttpServer stalled([](const LoopbackRequest &) { return LoopbackReply::Stall(); });
    // Four ways to fail: a server that accepts but never answers, a port without a server, a
    // scheme other than HTTP, and a base that already has a path. The first and the last name the
    // same server, so its count of one request at the end belongs to the first round.
    for (std::wstring base : {stalled.Base_Url(), L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::Free_Port()),
                              std::wstring(L"ftp://127.0.0.1"), stalled.Url(L"/elsewhere")}) {
        TestMachineSettings::Set(ServiceSettings::Country_Service_Value, base);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Call(SetCounrtyIso2), 0u);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << base;
        EXPECT_EQ(Stored_Country(), std::wstring(L"US")) << base;
    }
    // the misplaced path never reached the server
    EXPECT_EQ(stalled.Requests().size(), 1u);
}

TEST_F(SetupmateServices, TheUninstallReportSendsTheGuidEscaped)
{
    LoopbackHttpServer server([](const LoopbackRequest &) {
        return Answer(200, "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                           "<UninstallResponse xmlns=\"urn:stats/\" /></soap:Body></soap:Envelope>");
    });
    TestMachineSettings::Set(ServiceSettings::Statistics_Service_Value, server.Base_Url());
    // The namespace is used twice in the request: in front of "Uninstall" in the quoted SOAPAction
    // header, and as the xmlns of the Uninstall element.
    TestMachineSettings::Set(ServiceSettings::Statistics_Namespace_Value, L"urn:stats/");
    // Unescaped, this value would close the Guid element early and add an element of its own to
    // the message.
    Write_Text(Product, L"GUID", L"{0001}</Guid><Injected/>&");
    EXPECT_EQ(Call(UninstallSatats), 0u);
    std::vector<LoopbackRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/DesktopService.asmx");
    EXPECT_EQ(seen[0].Header("SOAPAction"), "\"urn:stats/Uninstall\"");
    EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml; charset=utf-8");
    // Compared as a whole, so attribute order and the absence of line breaks are fixed too. Each
    // special character is escaped exactly once: "<" becomes "&lt;", not "&amp;lt;".
    EXPECT_EQ(seen[0].body,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
              " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
              "<soap:Body><Uninstall xmlns=\"urn:stats/\"><Guid>{0001}&lt;/Guid&gt;&lt;Injected/&gt;&amp;</Guid>"
              "</Uninstall></soap:Body></soap:Envelope>");
}

TEST_F(SetupmateServices, TheUninstallReportGoesOutWithoutAGuidAndSurvivesEveryFailure)
{
    // No GUID is written here and SetUp has removed the maker key, so each round must send an
    // empty Guid element, whatever the server then answers.
    struct Case {
        const char *what;
        LoopbackReply reply;
    } cases[] = {
        {"no tag", Answer(200, "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/>"
                               "</soap:Envelope>")},
        {"garbage", Answer(200, "garbage")},
        {"HTTP 500", Answer(500, "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                 "<soap:Fault><faultstring>no</faultstring></soap:Fault></soap:Body></soap:Envelope>")},
        {"stalled", LoopbackReply::Stall()},
    };
    TestMachineSettings::Set(ServiceSettings::Statistics_Namespace_Value, L"urn:stats/");
    for (Case &c : cases) {
        LoopbackReply reply = c.reply;
        LoopbackHttpServer server([reply](const LoopbackRequest &) { return reply; });
        TestMachineSettings::Set(ServiceSettings::Statistics_Service_Value, server.Base_Url());
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Call(UninstallSatats), 0u) << c.what;
        // the receive time-out is ten seconds
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
        std::vector<LoopbackRequest> seen = server.Requests();
        // Exactly one request also means that a failed report is not sent again.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_NE(seen[0].body.find("<Uninstall xmlns=\"urn:stats/\"><Guid></Guid></Uninstall>"), std::string::npos)
            << c.what;
    }
}

TEST_F(SetupmateServices, TheUninstallReportLeavesTheCallersComAsItWas)
{
    // a caller already in the multithreaded apartment: the report must not end its COM
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // Nothing listens on this port, so the report fails; the COM state of the thread has to be
    // right on that path as well.
    TestMachineSettings::Set(ServiceSettings::Statistics_Service_Value,
               L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::Free_Port()));
    EXPECT_EQ(Call(UninstallSatats), 0u);
    // still initialised: a second initialisation of the same kind answers S_FALSE
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    // One call for the S_OK and one for the S_FALSE, since each successful initialisation needs
    // its own release. Only after both is the thread without COM, as the next call needs to find
    // it.
    CoUninitialize();
    CoUninitialize();
    // and after a successful initialisation of its own it cleans up after itself
    EXPECT_EQ(Call(UninstallSatats), 0u);
    // S_OK is the answer on a thread without COM; an initialisation left behind by the report
    // would give S_FALSE or a changed-mode error.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
}
