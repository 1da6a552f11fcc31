// The import of a backup's files: each read once, whole, and written by the program's own
// importer, with the hive animation and the progress the restore page shows.

#include "ARegistry.h"

#include "Reg_File_Importer.h"

int ARegistry::Import_Backup(int hive_bits, const Backup_Reader &read, std::atomic<bool> *run,
                             Reg_File_Importer &importer, int *partial)
{
    if (partial)
        *partial = 0;
    // The hives in their order, then the automatic backup on the last hive's picture. Each
    // file writes only what its row of the hive table lets it.
    const Hive_Table::Rows files = Hive_Table::Files();
    for (const Hive_Table::Row &hive : Hive_Table::Hives())
        if (owner)
            owner->Hive_State(hive.bit, HIVE_STATE_RESET);
    float done = 0;
    int failed = 0;
    std::vector<char> bytes;
    for (int i = 0; i < files.Count(); ++i) {
        const int bit = files[i].bit;
        const int image_bit = bit == HIVE_BIT_AUTOMATIC ? HIVE_BIT_CURRENT_CONFIG : bit;
        if (!(hive_bits & bit)) {
            if (i < Hive_Table::Hive_Count - 1 && owner)
                owner->Set_Progress(done);
            continue;
        }
        if (run && !run->load()) {
            failed |= bit; // stopped before it: not done
        } else {
            if (owner)
                owner->Hive_State(image_bit, HIVE_STATE_WORKING);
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
            if (owner)
                owner->Hive_State(image_bit, ok ? HIVE_STATE_DONE : HIVE_STATE_FAILED);
            done += files[i].share;
        }
        if (i < Hive_Table::Hive_Count - 1 && owner)
            owner->Set_Progress(done);
    }
    std::vector<char>().swap(bytes);
    importer.Allow_All();
    if (owner)
        owner->Set_Progress(done);
    progress = done;
    return failed;
}
