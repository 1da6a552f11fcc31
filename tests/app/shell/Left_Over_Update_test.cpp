#include <gtest/gtest.h>

#include <windows.h>
#include <string>

#include "Left_Over_Update.h"
#include "TestPaths.h"

// The left-over update file goes only when it is a plain file in a plain data folder: a link
// under its name, or a data folder that is a link, leaves what they lead to alone.
TEST(LeftOverUpdate, IsRemovedOnlyAsAPlainFileInThePlainDataFolder)
{
    // beside this test: linked_file\...\QuillmarkUpdate.exe leads to target\victim.exe, and
    // linked_folder\Quillmark\Quillmark Hivekeeper to target
    const std::wstring links = TestPaths::Executable_Folder() + L"\\update_links";
    const std::wstring victim = links + L"\\target\\victim.exe";
    const std::wstring through_folder = links + L"\\target\\QuillmarkUpdate.exe";
    const std::wstring plain = links + L"\\plain\\Quillmark\\Quillmark Hivekeeper\\QuillmarkUpdate.exe";
    for (const std::wstring &folder : {links + L"\\plain\\Quillmark", links + L"\\plain\\Quillmark\\Quillmark Hivekeeper"})
        CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring &file : {victim, through_folder, plain})
        ASSERT_TRUE(TestPaths::Write_File(file, "MZ")) << file;
    ASSERT_NE(GetFileAttributesW((links + L"\\linked_folder\\Quillmark\\Quillmark Hivekeeper").c_str()) &
                  FILE_ATTRIBUTE_REPARSE_POINT,
              0u)
        << "the build made no links";

    struct Row {
        const wchar_t *app_data;
        std::wstring gone; // must go
        std::wstring kept; // must stay
    } rows[] = {
        {L"\\plain", plain, L""},
        {L"\\linked_file", L"", victim},
        {L"\\linked_folder", L"", through_folder},
        {L"\\missing", L"", L""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.app_data);
        Left_Over_Update::Remove(links + row.app_data);
        if (!row.gone.empty()) {
            EXPECT_FALSE(TestPaths::Exists(row.gone));
        }
        if (!row.kept.empty()) {
            EXPECT_TRUE(TestPaths::Exists(row.kept)) << "the removal followed a link";
        }
    }
    TestPaths::Remove_Tree(links + L"\\plain\\Quillmark");
}
