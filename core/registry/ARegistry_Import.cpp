// The import of a backup's files: each read once, whole, and written by the program's own
// importer, with the hive animation and the progress the restore page shows.

#include "ARegistry.h"

#include "Reg_File_Importer.h"

int ARegistry::Import_Backup(HWND window, int hive_bits, const Backup_Reader &read, std::atomic<bool> *run,
                             Reg_File_Importer &importer, int *partial)
{
    if (partial)
        *partial = 0;
    // The hives in their order, then the automatic backup on the last hive's picture. Each
    // hive's file writes only its own hive: the classes file the machine's classes (an earlier
    // version's names them through the merged view), the user's file the user's hive with the
    // classes behind its link. The automatic backup holds the keys of the roots its repair
    // touched, whichever they were, as the record of its file vouches.
    static const struct {
        int bit;
        int image_bit;
        float share;
        HKEY root; // null: any root
        const wchar_t *below;
        bool view;
    } files[6] = {{HIVE_BIT_CLASSES_ROOT, HIVE_BIT_CLASSES_ROOT, 0.2f, HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", true},
                  {HIVE_BIT_CURRENT_USER, HIVE_BIT_CURRENT_USER, 0.2f, HKEY_CURRENT_USER, L"", false},
                  {HIVE_BIT_LOCAL_MACHINE, HIVE_BIT_LOCAL_MACHINE, 0.2f, HKEY_LOCAL_MACHINE, L"", false},
                  {HIVE_BIT_USERS, HIVE_BIT_USERS, 0.2f, HKEY_USERS, L"", false},
                  {HIVE_BIT_CURRENT_CONFIG, HIVE_BIT_CURRENT_CONFIG, 0.2f, HKEY_CURRENT_CONFIG, L"", false},
                  {HIVE_BIT_AUTOMATIC, HIVE_BIT_CURRENT_CONFIG, 1.0f, nullptr, L"", true}};
    for (int i = 0; i < 5; ++i)
        PostMessageW(window, WM_ENGINE_ANIMATION_STATE_MESSAGE, files[i].bit, HIVE_STATE_RESET);
    float done = 0;
    int failed = 0;
    std::vector<char> bytes;
    for (int i = 0; i < 6; ++i) {
        const int bit = files[i].bit;
        if (!(hive_bits & bit)) {
            if (i < 4 && owner)
                owner->Set_Progress(done);
            continue;
        }
        if (run && !run->load()) {
            failed |= bit; // stopped before it: not done
        } else {
            PostMessageW(window, WM_ENGINE_ANIMATION_STATE_MESSAGE, files[i].image_bit, HIVE_STATE_WORKING);
            const size_t left_out = importer.Left_Out() + importer.Classes_Left_Out().size();
            bytes.clear();
            if (files[i].root)
                importer.Restrict_To(files[i].root, files[i].below, files[i].view);
            else
                importer.Allow_All();
            // a file stopped inside is not done either
            const bool ok = read(bit, bytes) && importer.Import(bytes.data(), bytes.size(), run);
            if (!ok)
                failed |= bit;
            else if (partial && importer.Left_Out() + importer.Classes_Left_Out().size() != left_out)
                *partial |= bit;
            PostMessageW(window, WM_ENGINE_ANIMATION_STATE_MESSAGE, files[i].image_bit,
                         ok ? HIVE_STATE_DONE : HIVE_STATE_FAILED);
            done += files[i].share;
        }
        if (i < 4 && owner)
            owner->Set_Progress(done);
    }
    std::vector<char>().swap(bytes);
    importer.Allow_All();
    if (owner)
        owner->Set_Progress(done);
    progress = done;
    return failed;
}
