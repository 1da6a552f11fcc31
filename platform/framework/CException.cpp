#include "CException.h"

IMPLEMENT_DYNAMIC(CException, CObject)
