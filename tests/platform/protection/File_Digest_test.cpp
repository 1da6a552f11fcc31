#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "File_Digest.h"
#include "TestPaths.h"

namespace {
class FileDigest : public ::testing::Test {
protected:
    void SetUp() override { folder = TestPaths::Make_Scratch_Folder(L"file-digest"); }
    void TearDown() override { TestPaths::Remove_Tree(folder); }

    // the digest of the file's bytes, read through a handle opened with access; "" when it failed
    std::wstring Digest_Of(const std::string &bytes, DWORD access = GENERIC_READ)
    {
        const std::wstring path = folder + L"\\file.bin";
        EXPECT_TRUE(TestPaths::Write_File(path, bytes));
        HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        // wherever the caller left the file's pointer, the digest is of the whole file
        LARGE_INTEGER end = {};
        SetFilePointerEx(file, end, nullptr, FILE_END);
        File_Digest::Digest digest{};
        const bool read = File_Digest::Sha256(file, digest);
        CloseHandle(file);
        return read ? File_Digest::Hex(digest) : std::wstring();
    }

    std::wstring folder;
};
}

TEST_F(FileDigest, IsTheSha256OfTheWholeFileInUpperCaseHex)
{
    EXPECT_EQ(Digest_Of(""), L"E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    EXPECT_EQ(Digest_Of("abc"), L"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

// What a stored digest proves: the same bytes pass, and one changed byte anywhere fails,
// past the first read of a large file too.
TEST_F(FileDigest, TheSameBytesGiveTheSameDigestAndOneChangedByteAnother)
{
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const std::wstring digest = Digest_Of(bytes);
    ASSERT_EQ(digest.size(), 64u);
    EXPECT_EQ(Digest_Of(bytes), digest);
    for (size_t at : {size_t(0), size_t(65535), size_t(65536), bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(Digest_Of(changed), digest) << "byte " << at;
    }
    EXPECT_NE(Digest_Of(bytes.substr(0, bytes.size() - 1)), digest) << "a byte short";
    EXPECT_NE(Digest_Of(bytes + '\0'), digest) << "a byte longer";
}

TEST_F(FileDigest, AFileThatCannotBeReadHasNone)
{
    EXPECT_EQ(Digest_Of("abc", FILE_READ_ATTRIBUTES), L"");
}

// A text's digest is that of its UTF-16 bytes, as a file holding them would give.
TEST_F(FileDigest, ATextsDigestIsThatOfItsUtf16Bytes)
{
    File_Digest::Digest digest{};
    ASSERT_TRUE(File_Digest::Sha256_Of_Text(L"abc", digest));
    EXPECT_EQ(File_Digest::Hex(digest), L"13E228567E8249FCE53337F25D7970DE3BD68AB2653424C7B8F9FD05E33CAEDF");
    EXPECT_EQ(File_Digest::Hex(digest), Digest_Of(std::string("a\0b\0c\0", 6)));
    ASSERT_TRUE(File_Digest::Sha256_Of_Text(L"abd", digest));
    EXPECT_NE(File_Digest::Hex(digest), Digest_Of(std::string("a\0b\0c\0", 6)));
}
