#pragma once
// A language manager that speaks the language it is made with. A new manager takes up the
// language the user chose last, stored in the registry, and the tests running beside this
// one change that choice while they switch languages.

#include "AsLanguage_Manager.h"

class Test_Language : public AsLanguage_Manager {
public:
    explicit Test_Language(int language) : AsLanguage_Manager(language) { Set_Language(language); }
};
