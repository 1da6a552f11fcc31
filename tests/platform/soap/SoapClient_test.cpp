/*
 * Runs SoapClient against an HTTP server on the loopback address whose handler returns a prepared
 * reply, closes the connection or stalls. The tests check the request as the server received it,
 * the text taken from the result element, and the HRESULT, fault text and HTTP status left after a
 * failure. The fixture keeps COM initialized on the test's thread while the body runs, and the
 * tests that wait on a silent server shorten the time-outs first.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <chrono>

#include "Base64.h"
#include "LoopbackHttpServer.h"
#include "SafeXmlDocument.h"
#include "SoapClient.h"
#include "SoapReply.h"
#include "XmlText.h"

namespace {
const char Envelope_Head[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
const char Envelope_Tail[] = "</soap:Body></soap:Envelope>";

std::string Envelope(const std::string &inner)
{
    return Envelope_Head + inner + Envelope_Tail;
}

// The envelope with a document type after its XML declaration (one declaration only, so
// that only the document type can be why it is refused).
std::string Envelope_With_Type(const std::string &doctype, const std::string &inner)
{
    // XML allows a document type only after the declaration and before the root element, so it is
    // inserted right behind the first "?>".
    std::string text = Envelope(inner);
    return text.insert(text.find("?>") + 2, doctype);
}

LoopbackReply Answer(int status, const std::string &body)
{
    LoopbackReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

class SoapClientTest : public testing::Test {
protected:
    // SUCCEEDED also accepts S_FALSE, which COM returns when the thread was already initialized
    // and which needs its CoUninitialize just the same. Objects local to a test body are gone
    // before TearDown runs.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }

    // One second for each phase, so a server that never answers costs a test seconds and not the
    // client's usual wait.
    static InternetTimeouts Short_Timeouts()
    {
        InternetTimeouts timeouts;
        timeouts.connect_ms = 1000;
        timeouts.send_ms = 1000;
        timeouts.receive_ms = 1000;
        return timeouts;
    }
};
}

TEST_F(SoapClientTest, PostsTheEnvelopeWithItsSoapActionAndReadsTheResult)
{
    // The result is itself XML, carried as escaped text. The client must undo one level of
    // escaping and return the inner markup as a string.
    LoopbackHttpServer server([](const LoopbackRequest &) {
        return Answer(200, Envelope("<GetVersionInfoResponse xmlns=\"urn:t/\"><GetVersionInfoResult>"
                                    "&lt;Data&gt;&lt;Version&gt;&lt;main&gt;2&lt;/main&gt;&lt;/Version&gt;&lt;/Data&gt;"
                                    "</GetVersionInfoResult></GetVersionInfoResponse>"));
    });
    ASSERT_NE(server.Port(), 0);
    SoapClient client(server.Url(L"/updateservice.asmx"));
    SoapRequest request(L"urn:t/", L"GetVersionInfo");
    request.Add_Int(L"productID", 1);
    // Holds a character outside ASCII and two kinds of markup characters: on the wire the é must
    // be the UTF-8 bytes C3 A9, and the ampersand and angle brackets must be entities.
    request.Add_String(L"note", L"caf\u00E9 & <more>");
    std::wstring result;
    ASSERT_EQ(client.Call(request, L"GetVersionInfoResult", result), S_OK);
    EXPECT_EQ(result, L"<Data><Version><main>2</main></Version></Data>");
    EXPECT_EQ(client.Last_Status(), 200u);

    std::vector<LoopbackRequest> seen = server.Requests();
    // Exactly one request: a call that was silently repeated would show here.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/updateservice.asmx");
    // The action is the namespace followed directly by the method, urn:t/ and GetVersionInfo, and
    // the quotes are part of the header's value.
    EXPECT_EQ(seen[0].Header("SOAPAction"), "\"urn:t/GetVersionInfo\"");
    EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(seen[0].Header("User-Agent"), "VCSoapClient");
    EXPECT_EQ(seen[0].body, request.Envelope());
    EXPECT_NE(seen[0].body.find("<note>caf\xC3\xA9 &amp; &lt;more&gt;</note>"), std::string::npos);
}

TEST_F(SoapClientTest, SendsBinaryElementsAsBase64)
{
    LoopbackHttpServer server([](const LoopbackRequest &) {
        return Answer(200, Envelope("<AddNewBug_v3Response xmlns=\"urn:b/\"><AddNewBug_v3Result>true</AddNewBug_v3Result>"
                                    "</AddNewBug_v3Response>"));
    });
    // 70000 is one more than a multiple of 3, so the Base64 text has to end in padding. The i >> 8
    // term moves the pattern on by one every 256 bytes (byte 0 is 0, byte 256 is 1), so a lost or
    // swapped block can't go unnoticed.
    std::vector<uint8_t> dump(70000);
    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    SoapClient client(server.Url(L"/Service.asmx"));
    SoapRequest request(L"urn:b/", L"AddNewBug_v3");
    request.Add_String(L"attachName", L"crash.dmp");
    request.Add_Base64(L"data", dump.data(), dump.size());
    std::wstring result;
    ASSERT_EQ(client.Call(request, L"AddNewBug_v3Result", result), S_OK);
    EXPECT_EQ(result, L"true");

    // read the element back the way a service would
    SafeXmlDocument sent;
    ASSERT_EQ(sent.Load(XmlText::From_Utf8(server.Requests().at(0).body)), S_OK);
    std::wstring text;
    VARIANT prefixes;
    VariantInit(&prefixes);
    prefixes.vt = VT_BSTR;
    // XPath in MSXML has no default namespace: a plain AddNewBug_v3 would not match an element in
    // urn:b/, so the query needs a prefix bound to it.
    prefixes.bstrVal = SysAllocString(L"xmlns:b='urn:b/'");
    BSTR property = SysAllocString(L"SelectionNamespaces");
    sent.Document()->setProperty(property, prefixes);
    SysFreeString(property);
    // Also frees the string held in bstrVal, which is why only the property name is freed by hand.
    VariantClear(&prefixes);
    ASSERT_TRUE(sent.Select_Text(L"//b:AddNewBug_v3/b:data", text));
    std::vector<uint8_t> back;
    // Base64 is plain ASCII, so narrowing each wide character to a char loses nothing.
    ASSERT_TRUE(Base64::Decode(std::string(text.begin(), text.end()), back));
    EXPECT_EQ(back, dump);
}

TEST_F(SoapClientTest, AnElementWithoutContentIsAnEmptyResult)
{
    LoopbackHttpServer server(
        [](const LoopbackRequest &) { return Answer(200, Envelope("<UninstallResponse xmlns=\"urn:s/\" />")); });
    SoapClient client(server.Url(L"/DesktopService.asmx"));
    SoapRequest request(L"urn:s/", L"Uninstall");
    request.Add_String(L"Guid", L"");
    // Filled beforehand, so the test fails if the call succeeds but leaves the old text standing.
    std::wstring result = L"left over";
    // Asks for the response element itself, which is there but empty. That is a success, unlike an
    // element that is missing, which gives SOAP_E_NO_RESULT in the test below.
    EXPECT_EQ(client.Call(request, L"UninstallResponse", result), S_OK);
    EXPECT_EQ(result, L"");
}

TEST_F(SoapClientTest, FailsOnEveryAnswerThatIsNotTheResult)
{
    const std::string fault = Envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                                       "<faultstring>Server was unable to process request.</faultstring></soap:Fault>");
    // The fault member is the text Last_Fault must return, empty where the reply carries no fault.
    // Several rows do hold an R element, but in the Header, outside a SOAP envelope, with an
    // entity inside or beyond the size cap, so merely finding the name is not enough.
    struct Case {
        const char *what;
        LoopbackReply reply;
        HRESULT expected;
        const wchar_t *fault;
    } cases[] = {
        {"status 500 with a fault", Answer(500, fault), Soap_Http_Status_Error(500),
         L"Server was unable to process request."},
        {"status 404", Answer(404, "not here"), Soap_Http_Status_Error(404), L""},
        {"a fault with status 200", Answer(200, fault), SOAP_E_FAULT, L"Server was unable to process request."},
        {"garbage", Answer(200, "\x01\x02 this is <not xml"), SOAP_E_BAD_REPLY, L""},
        {"an empty body", Answer(200, ""), SOAP_E_BAD_REPLY, L""},
        {"XML that is no envelope", Answer(200, "<Envelope><Body><R>1</R></Body></Envelope>"), SOAP_E_BAD_REPLY, L""},
        {"no result element", Answer(200, Envelope("<OtherResponse><Other>1</Other></OtherResponse>")),
         SOAP_E_NO_RESULT, L""},
        {"the result outside the Body",
         Answer(200, "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header><R>1</R>"
                     "</soap:Header><soap:Body/></soap:Envelope>"),
         SOAP_E_NO_RESULT, L""},
        {"a document type with an internal entity",
         Answer(200, Envelope_With_Type("<!DOCTYPE soap:Envelope [<!ENTITY x \"planted\">]>", "<R>&x;</R>")),
         SOAP_E_BAD_REPLY, L""},
        {"a document type with an external entity",
         Answer(200, Envelope_With_Type("<!DOCTYPE soap:Envelope [<!ENTITY x SYSTEM \"file:///C:/windows/win.ini\">]>",
                                        "<R>&x;</R>")),
         SOAP_E_BAD_REPLY, L""},
        {"a reply beyond the cap", Answer(200, Envelope("<R>" + std::string(300000, 'a') + "</R>")),
         HRESULT_FROM_WIN32(ERROR_MESSAGE_EXCEEDS_MAX_SIZE), L""},
    };
    for (Case &c : cases) {
        LoopbackReply reply = c.reply;
        // Each row gets its own server and client, so no status or fault text carries over from
        // the row before.
        LoopbackHttpServer server([reply](const LoopbackRequest &) { return reply; });
        SoapClient client(server.Url(L"/s.asmx"));
        // 256 KiB are 262144 bytes: the reply with 300000 letters goes over the cap, while the
        // other rows stay far below it and fail for their own reason.
        client.Set_Max_Reply_Bytes(256 * 1024);
        SoapRequest request(L"urn:s/", L"M");
        std::wstring result;
        EXPECT_EQ(client.Call(request, L"R", result), c.expected) << c.what;
        EXPECT_EQ(client.Last_Fault(), c.fault) << c.what;
        // No part of a refused reply may reach the caller, neither the fault's text nor a piece of
        // the oversized one.
        EXPECT_EQ(result, L"") << c.what;
    }
}

TEST_F(SoapClientTest, AServerThatClosesWithoutAnAnswerIsAFailure)
{
    LoopbackHttpServer server([](const LoopbackRequest &) { return LoopbackReply::Close(); });
    SoapClient client(server.Url(L"/s.asmx"));
    client.Set_Timeouts(Short_Timeouts());
    std::wstring result;
    HRESULT hr = client.Call(SoapRequest(L"urn:s/", L"M"), L"R", result);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    // No status line ever arrived, so the status stays 0 and can't be mistaken for an HTTP answer.
    EXPECT_EQ(client.Last_Status(), 0u);
}

TEST_F(SoapClientTest, AStalledServerEndsTheCallWithinTheTimeout)
{
    LoopbackHttpServer server([](const LoopbackRequest &) { return LoopbackReply::Stall(); });
    SoapClient client(server.Url(L"/s.asmx"));
    client.Set_Timeouts(Short_Timeouts());
    std::wstring result;
    // A steady clock is used because a change of the system time during the wait would falsify the
    // measured span.
    auto start = std::chrono::steady_clock::now();
    HRESULT hr = client.Call(SoapRequest(L"urn:s/", L"M"), L"R", result);
    auto took = std::chrono::steady_clock::now() - start;
    // Windows names it a time-out; Wine's WinINet reports the aborted connection
    EXPECT_TRUE(hr == HRESULT_FROM_WIN32(ERROR_INTERNET_TIMEOUT) ||
                hr == HRESULT_FROM_WIN32(ERROR_INTERNET_CONNECTION_ABORTED))
        << std::hex << hr;
    // a one-second time-out, with room for a slow machine; never the server's own minute
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(SoapClientTest, ARefusedConnectionOrABadAddressIsAFailure)
{
    // No server is started on this port, so the connection is refused, which has its own code
    // apart from a time-out or a bad address.
    SoapClient refused(L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::Free_Port()) + L"/s.asmx");
    std::wstring result;
    HRESULT hr = refused.Call(SoapRequest(L"urn:s/", L"M"), L"R", result);
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_INTERNET_CANNOT_CONNECT));

    // Another scheme, a text that is no URL and an empty string all give the same code, which sets
    // a wrong address apart from a server that can't be reached.
    for (const wchar_t *address : {L"ftp://127.0.0.1/s", L"not a url", L""}) {
        SoapClient client(address);
        EXPECT_EQ(client.Call(SoapRequest(L"urn:s/", L"M"), L"R", result), SOAP_E_BAD_ADDRESS) << address;
    }
}
