/*
 * Defines the root class record, whose null base ends the walk in IsDerivedFrom.
 */
#include "CObject.h"

const CRuntimeClass CObject::classCObject = {"CObject", nullptr};
