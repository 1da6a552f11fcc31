#pragma once
// The toolkit's list control: the framework's list-view with the toolkit's name, for
// templates and pages that name it.

#include "CListCtrl.h"

class CXTListCtrl : public CListCtrl {
};
