/*
 * Checks the text work behind a SOAP call against literal expected values: XML escaping, UTF-8
 * conversion, Base64, splitting a service URL into its parts, and the finished envelope. The
 * envelope test comes last and joins the earlier pieces, since escaped text and Base64 data turn
 * up again inside its elements. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "Base64.h"
#include "ServiceAddress.h"
#include "SoapRequest.h"
#include "XmlText.h"

TEST(XmlText, EscapesMarkupQuotesCarriageReturnsAndUnsayableCharacters)
{
    // A carriage return goes out as &#13; because an XML parser turns a literal CR LF into a
    // single LF, while newline and tab pass as they are. Character 7 cannot appear in XML 1.0 at
    // all, so U+FFFD takes its place. The literals are split before "end" because its e would
    // otherwise be read as one more hex digit.
    struct Case {
        const wchar_t *text;
        const wchar_t *escaped;
    } cases[] = {
        {L"plain", L"plain"},
        {L"a<b>&c", L"a&lt;b&gt;&amp;c"},
        {L"\"q\" 'a'", L"&quot;q&quot; &apos;a&apos;"},
        {L"line\r\nnext\tx", L"line&#13;\nnext\tx"},
        {L"bell\x07" L"end", L"bell\xFFFD" L"end"},
        {L"</Guid><x>", L"&lt;/Guid&gt;&lt;x&gt;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlText::Escape(c.text), c.escaped) << c.text;
}

TEST(XmlText, Utf8RoundTripsOutsideTheAsciiRange)
{
    // The characters need two, three and four bytes in UTF-8. The last one is a surrogate pair
    // where wchar_t has 16 bits, and must become one four-byte sequence, not two of three bytes.
    std::wstring text = L"Gr\u00FC\u00DFe \u20AC \U0001F600";
    std::string utf8 = XmlText::To_Utf8(text);
    EXPECT_EQ(utf8, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(XmlText::From_Utf8(utf8), text);
}

TEST(Base64, EncodesTheStandardVectorsAndDecodesThemBack)
{
    struct Case {
        const char *plain;
        const char *encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const Case &c : cases) {
        std::string plain = c.plain;
        EXPECT_EQ(Base64::Encode(plain.data(), plain.size()), c.encoded);
        std::vector<uint8_t> back;
        ASSERT_TRUE(Base64::Decode(c.encoded, back));
        EXPECT_EQ(std::string(back.begin(), back.end()), plain);
    }
    // Covers each byte value, zero included. 256 is 85 groups of three and one byte over, so the
    // text also ends in padding.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> back;
    ASSERT_TRUE(Base64::Decode(Base64::Encode(all.data(), all.size()), back));
    EXPECT_EQ(back, all);
    // Refused in turn: a length that is not a multiple of four, a character outside the alphabet,
    // and padding with more data after it.
    EXPECT_FALSE(Base64::Decode("Zm9", back));
    EXPECT_FALSE(Base64::Decode("Zm9*", back));
    EXPECT_FALSE(Base64::Decode("Z=9v", back));
}

TEST(ServiceAddress, TakesHttpAndHttpsUrlsOnly)
{
    struct Case {
        const wchar_t *url;
        bool valid;
        bool secure;
        const wchar_t *host;
        unsigned short port;
        const wchar_t *object;
    } cases[] = {
        {L"http://stats.example/DesktopService.asmx", true, false, L"stats.example", 80, L"/DesktopService.asmx"},
        {L"https://stats.example/Service.asmx", true, true, L"stats.example", 443, L"/Service.asmx"},
        {L"http://127.0.0.1:8123/a/b?x=1", true, false, L"127.0.0.1", 8123, L"/a/b?x=1"},
        {L"https://geo.example", true, true, L"geo.example", 443, L"/"},
        {L"ftp://files.example/x", false, false, L"", 0, L""},
        {L"file:///C:/windows/win.ini", false, false, L"", 0, L""},
        {L"stats.example/DesktopService.asmx", false, false, L"", 0, L""},
        {L"", false, false, L"", 0, L""},
    };
    for (const Case &c : cases) {
        ServiceAddress address;
        ASSERT_EQ(ServiceAddress::Parse(c.url, address), c.valid) << c.url;
        // After a refusal the parts are not looked at, so the empty host and zero port in those
        // rows are only fillers.
        if (!c.valid)
            continue;
        EXPECT_EQ(address.Secure(), c.secure) << c.url;
        EXPECT_EQ(address.Host(), c.host) << c.url;
        EXPECT_EQ(address.Port(), c.port) << c.url;
        EXPECT_EQ(address.Object(), c.object) << c.url;
    }
}

TEST(SoapRequest, WritesTheMethodInItsNamespaceWithChildrenInOrder)
{
    // The ampersand in the namespace shows the difference between the two outputs: it stays raw in
    // the quoted action and becomes &amp; in the envelope's attribute.
    SoapRequest request(L"http://ns.example/a&b/", L"AddNewBug_v3");
    request.Add_String(L"title", L"x<y");
    request.Add_Int(L"registrySize", -1);
    request.Add_Boolean(L"flag", true);
    request.Add_Base64(L"data", "foo", 3);
    // An empty string still writes its element, with nothing between the tags.
    request.Add_String(L"description", L"");
    EXPECT_EQ(request.Soap_Action(), L"\"http://ns.example/a&b/AddNewBug_v3\"");
    EXPECT_EQ(request.Envelope(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
              " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
              "<soap:Body><AddNewBug_v3 xmlns=\"http://ns.example/a&amp;b/\">"
              "<title>x&lt;y</title><registrySize>-1</registrySize><flag>true</flag><data>Zm9v</data>"
              "<description></description></AddNewBug_v3></soap:Body></soap:Envelope>");
}
