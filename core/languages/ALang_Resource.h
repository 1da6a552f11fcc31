#pragma once
// One language registered with the language manager: its id, display name, text table
// and text-less id record. Owned by the manager.

#include "ALang_Entry.h"
#include "AString.h"

struct ALang_Resource {
    int language;
    AString name;
    const ALang_Entry *table;
    const ALang_Textless_Id *textless;
};
