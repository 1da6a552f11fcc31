/*
 * Defines the runtime class data declared by DECLARE_DYNAMIC, with CException as base.
 */
#include "CInvalidArgException.h"

IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
