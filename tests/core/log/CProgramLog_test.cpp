/*
 * Runs CProgramLog on real files and compares the bytes on disk, and the text ReadAll returns,
 * with expected strings. Tests built on the ProgramLog fixture write to a path in a scratch
 * folder; most of them stamp entries with Sample_Time, so the expected text is fixed. Whatever a
 * log meets at its start, such as an oversized file or a named mutex, is put in place before the
 * object is constructed. The threaded tests rebuild whole entries and walk the file with them, so
 * one misplaced byte ends the walk. The last test uses the shared instance beside the executable.
 */
#include <gtest/gtest.h>
#include "CProgramLog.h"
#include <sddl.h>
#include "TestPaths.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {
// An entry opens with this rule of 64 asterisks, followed on the same line by the time and date.
const std::string Stars(64, '*');

class ProgramLog : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestPaths::Make_Scratch_Folder(L"program-log");
        path = folder + L"\\program.log";
    }
    void TearDown() override { TestPaths::Remove_Tree(folder); }
    std::wstring folder, path;
};

// 14:03:07 UTC on 1 February 2010
const time_t Sample_Time = 1265032987;
}

TEST_F(ProgramLog, EntryLayoutIsUtcWithTextModeLineBreaks)
{
    // At 14:03:07 UTC the clocks of these zones show 14, 06 and 23 hours, so an entry stamped in
    // local time would match in the first round only.
    for (const char *zone : {"TZ=UTC0", "TZ=PST8PDT", "TZ=JST-9"}) {
        _putenv(zone);
        _tzset();
        {
            CProgramLog log(path.c_str());
            ASSERT_TRUE(log.WriteEntry_At(L"Exit", L"Close main window", Sample_Time));
        }
        EXPECT_EQ(TestPaths::Read_File(path), Stars + "14/03/07 01-02-2010\r\r\nExit\r\r\nClose main window\r\r\n") << zone;
        DeleteFileW(path.c_str());
    }
    _putenv("TZ=");
    _tzset();
}

TEST_F(ProgramLog, ReadAllGivesOneCarriageReturnPerLine)
{
    CProgramLog log(path.c_str());
    ASSERT_TRUE(log.WriteEntry_At(L"Exit", L"Close main window", Sample_Time));
    ASSERT_TRUE(log.WriteLine(L"HKEY_CURRENT_USER\\Software\\x"));
    std::wstring expected = std::wstring(64, L'*') + L"14/03/07 01-02-2010\rExit\rClose main window\r" +
                            L"HKEY_CURRENT_USER\\Software\\x\r";
    // A line end is stored as CR CR LF and comes back as a lone CR, so ReadAll's text differs from
    // the file's bytes. WriteLine adds its text and a line end, without stars or time.
    EXPECT_STREQ(log.ReadAll().c_str(), expected.c_str());
    // the read leaves the stream at the end: the next entry is appended
    ASSERT_TRUE(log.WriteEntry_At(L"more", L"", Sample_Time));
    std::string bytes = TestPaths::Read_File(path);
    // Ten bytes: four for the title, three for its line end and three for the line end of the
    // empty text, which is still written.
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "more\r\r\n\r\r\n");
}

TEST_F(ProgramLog, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    CProgramLog log(path.c_str());
    // no look-alike stands in for a missing character (\x0142 is no "l")
    ASSERT_TRUE(log.WriteEntry_At(L"Path \x65E5\x672C\x0142", L"C:\\\x65E5\\end", Sample_Time));
    EXPECT_EQ(TestPaths::Read_File(path), Stars + "14/03/07 01-02-2010\r\r\nPath ???\r\r\nC:\\?\\end\r\r\n");
}

TEST_F(ProgramLog, UnderTheUtf8CodePageEveryCharacterIsKeptAndReadBack)
{
    // the ANSI code page of a Windows set to "Use Unicode UTF-8"
    CProgramLog log(path.c_str(), CP_UTF8);
    ASSERT_TRUE(log.WriteEntry_At(L"Path \x65E5\x672C\x0142", L"C:\\\x65E5\\end", Sample_Time));
    EXPECT_EQ(TestPaths::Read_File(path),
              Stars + "14/03/07 01-02-2010\r\r\nPath \xE6\x97\xA5\xE6\x9C\xAC\xC5\x82\r\r\nC:\\\xE6\x97\xA5\\end\r\r\n");
    std::wstring expected = std::wstring(64, L'*') + L"14/03/07 01-02-2010\rPath \x65E5\x672C\x0142\rC:\\\x65E5\\end\r";
    EXPECT_STREQ(log.ReadAll().c_str(), expected.c_str());
}

TEST_F(ProgramLog, ReadingBackGoesPastACtrlZ)
{
    CProgramLog log(path.c_str());
    // A read in text mode treats 0x1A as the end of the file and would lose the rest. The space
    // after it ends the hex escape, since the a and f of "after" are hex digits too.
    ASSERT_TRUE(log.WriteLine(L"before\x1A after"));
    ASSERT_TRUE(log.WriteLine(L"next line"));
    EXPECT_STREQ(log.ReadAll().c_str(), L"before\x1A after\rnext line\r");
}

TEST_F(ProgramLog, OverFiveMegabytesIsEmptiedAtStart)
{
    // The limit is 5 * 1024 * 1024 = 5242880 bytes: a file of exactly that size is kept and
    // appended to, one byte more empties it.
    struct Case { size_t size; bool emptied; } cases[] = {{5242880, false}, {5242881, true}};
    for (const Case &c : cases) {
        ASSERT_TRUE(TestPaths::Write_File(path, std::string(c.size, 'x')));
        {
            CProgramLog log(path.c_str());
            ASSERT_TRUE(log.WriteEntry_At(L"t", L"x", Sample_Time));
        }
        std::string bytes = TestPaths::Read_File(path);
        if (c.emptied) {
            EXPECT_EQ(bytes.compare(0, 64, Stars), 0);
            EXPECT_LT(bytes.size(), 200u);
        } else {
            // Stars 64, time and date 19, then a title and a text of one character each, with
            // three line ends of 3 bytes: 94 bytes added to the old content.
            EXPECT_EQ(bytes.size(), c.size + 64 + 19 + 3 + 1 + 3 + 1 + 3);
            EXPECT_EQ(bytes.compare(c.size, 64, Stars), 0);
        }
    }
}

namespace {
// The mutex as a program of the given owner makes it: the elevated sibling's belongs to the
// Administrators, a standard user's program's to that user.
HANDLE Make_Sibling_Mutex(const wchar_t *owner)
{
    const std::wstring sddl = std::wstring(L"O:") + owner + L"D:(A;;GA;;;WD)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    // The mutex is created unheld; its name and owner are what counts. If the name exists already,
    // Windows opens that mutex and ignores the owner asked for, so a caller closes its handle
    // before making the next.
    HANDLE mutex = CreateMutexW(&attributes, FALSE, L"Vornex Reg Cleaner Mutex");
    LocalFree(descriptor);
    return mutex;
}
}

TEST_F(ProgramLog, SiblingMutexSilencesTheWholeRun)
{
    HANDLE sibling = Make_Sibling_Mutex(L"BA");
    ASSERT_NE(sibling, nullptr);
    {
        CProgramLog log(path.c_str());
        EXPECT_FALSE(log.Is_Enabled());
        EXPECT_FALSE(log.WriteEntry(L"a", L"b"));
        EXPECT_FALSE(log.WriteLine(L"c"));
        EXPECT_EQ(log.ReadAll().length, 0);
    }
    CloseHandle(sibling);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Any program of a standard user can make a mutex of that name before the sibling runs: it
// never switches the log off.
TEST_F(ProgramLog, AMutexOfThatNameAUserMadeLeavesTheLogOn)
{
    for (const wchar_t *owner : {L"S-1-5-21-1-2-3-1001", L"WD"}) {
        HANDLE planted = Make_Sibling_Mutex(owner);
        ASSERT_NE(planted, nullptr);
        {
            CProgramLog log(path.c_str());
            EXPECT_TRUE(log.Is_Enabled());
            EXPECT_TRUE(log.WriteEntry(L"a", L"b"));
            EXPECT_NE(std::wstring(log.ReadAll().c_str()).find(L"was ignored"), std::wstring::npos);
        }
        // The name has to be free and the file gone before the next owner's turn, or the old mutex
        // and the old note would be met again.
        CloseHandle(planted);
        DeleteFileW(path.c_str());
    }
}

TEST_F(ProgramLog, AnUnopenableFileLeavesTheLogSilent)
{
    std::wstring inside_missing = folder + L"\\no such folder\\program.log";
    CProgramLog log(inside_missing.c_str());
    EXPECT_FALSE(log.WriteEntry(L"a", L"b"));
    EXPECT_EQ(log.ReadAll().length, 0);
}

TEST_F(ProgramLog, ConcurrentEntriesNeverInterleave)
{
    {
        CProgramLog log(path.c_str());
        auto writer = [&log](const wchar_t *title) {
            for (int i = 0; i < 200; ++i)
                log.WriteEntry_At(title, title, Sample_Time);
        };
        std::thread a(writer, L"AAAA"), b(writer, L"BBBB");
        a.join();
        b.join();
    }
    std::string bytes = TestPaths::Read_File(path);
    // An entry is 64 + 19 + 3 + 4 + 3 + 4 + 3 = 100 bytes, and the two threads write 200 each, in
    // whatever order they get their turns.
    const std::string entry_a = Stars + "14/03/07 01-02-2010\r\r\nAAAA\r\r\nAAAA\r\r\n";
    const std::string entry_b = Stars + "14/03/07 01-02-2010\r\r\nBBBB\r\r\nBBBB\r\r\n";
    size_t at = 0, count = 0;
    while (at < bytes.size()) {
        if (bytes.compare(at, entry_a.size(), entry_a) == 0)
            at += entry_a.size();
        else if (bytes.compare(at, entry_b.size(), entry_b) == 0)
            at += entry_b.size();
        else
            FAIL() << "interleaved at byte " << at;
        ++count;
    }
    EXPECT_EQ(count, 400u);
}

// A copy started while another runs opens the same file (two logs on one path here): it
// keeps its log, and the entries of both stay whole, long ones too, which the stream writes
// in several pieces.
TEST_F(ProgramLog, ASecondCopyKeepsItsLogAndNoEntryOfEitherIsSplit)
{
    // lines of a long text, each line break one more piece of the stream's writing
    auto long_text = [](wchar_t letter) {
        std::wstring text;
        for (int line = 0; line < 100; ++line)
            text += std::wstring(60, letter) + L"\n";
        return text;
    };
    const std::wstring long_a = long_text(L'a'), long_b = long_text(L'b');
    {
        CProgramLog first(path.c_str());
        CProgramLog second(path.c_str());
        ASSERT_TRUE(first.Is_Enabled());
        ASSERT_TRUE(second.Is_Enabled());
        EXPECT_TRUE(second.WriteEntry_At(L"second", L"started", Sample_Time));
        // The first log has written nothing yet, so the text it finds came from the second through
        // the shared file.
        EXPECT_NE(std::wstring(first.ReadAll().c_str()).find(L"started"), std::wstring::npos);
        // A start gate: each thread counts it down and spins until it reaches zero, so neither
        // begins writing before the other is running.
        std::atomic<int> waiting{2};
        auto writer = [&waiting](CProgramLog *log, const std::wstring *text) {
            // both at once, as two running copies write
            --waiting;
            while (waiting > 0)
                std::this_thread::yield();
            for (int i = 0; i < 100; ++i) {
                // The other log may write between these two calls, so entry and line count as
                // separate pieces: 2 logs * 100 rounds * 2 calls = 400. A write that failed would
                // show as a lower count.
                log->WriteEntry_At(L"entry", text->c_str(), Sample_Time);
                log->WriteLine(text->c_str());
            }
        };
        std::thread a(writer, &first, &long_a), b(writer, &second, &long_b);
        a.join();
        b.join();
    }
    std::string bytes = TestPaths::Read_File(path);
    const std::string head = Stars + "14/03/07 01-02-2010\r\r\n";
    const std::string started = head + "second\r\r\nstarted\r\r\n";
    ASSERT_EQ(bytes.compare(0, started.size(), started), 0);
    // the stream writes each line break as CR LF
    auto as_written = [](const std::wstring &text) {
        std::string bytes;
        for (wchar_t c : text)
            bytes += c == L'\n' ? std::string("\r\n") : std::string(1, static_cast<char>(c));
        return bytes;
    };
    const std::string a_text = as_written(long_a), b_text = as_written(long_b);
    // No piece is the beginning of another, so at most one of them matches at a given position.
    const std::string pieces[] = {head + "entry\r\r\n" + a_text + "\r\r\n", a_text + "\r\r\n",
                                  head + "entry\r\r\n" + b_text + "\r\r\n", b_text + "\r\r\n"};
    size_t at = started.size(), count = 0;
    while (at < bytes.size()) {
        bool whole = false;
        for (const std::string &piece : pieces)
            if (bytes.compare(at, piece.size(), piece) == 0) {
                at += piece.size();
                whole = true;
                break;
            }
        ASSERT_TRUE(whole) << "split at byte " << at;
        ++count;
    }
    EXPECT_EQ(count, 400u);
}

TEST(ProgramLogSingleton, LivesBesideTheExecutableUntilDestroyed)
{
    CProgramLog *log = GetProgramLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(GetProgramLog(), log);
    std::wstring expected = TestPaths::Executable_Folder() + L"\\program.log";
    EXPECT_STREQ(log->Get_Path().c_str(), expected.c_str());
    EXPECT_TRUE(log->WriteEntry(L"starting", L"test"));
    // From here on log points to a destroyed object, so the file is deleted by the path worked out
    // above.
    DestroyProgramLog();
    DestroyProgramLog();  // a second call finds nothing to free
    DeleteFileW(expected.c_str());
}
