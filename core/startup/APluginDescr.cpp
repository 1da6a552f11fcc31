/*
 * Fills an add-on record; the shorter constructor leaves the key empty, for entries identified by
 * name.
 */
#include "APluginDescr.h"

APluginDescr::APluginDescr(const AString &name, const AString &target, const AString &key, int kind)
    : name(name), target(target), key(key), kind(kind)
{
}

APluginDescr::APluginDescr(const AString &name, const AString &target, int kind)
    : name(name), target(target), key(), kind(kind)
{
}
