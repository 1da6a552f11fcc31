#pragma once
// The one road of the scan's file tests. A path on a network share (or one that only a
// device or another machine answers) is not judged: it counts as present and no file
// call is made for it, since a test of it can wait on the network for a long time.
// While a scan runs on the thread (Scan_Memo), a path already tested, or one below a
// folder found missing, is answered from what that scan learnt.

#include "AString.h"

namespace File_Presence {
// True for a path that a file test would send off this machine or to a device: a share
// ("\\server\share", "//server/share", "\\?\UNC\...", "\??\UNC\..."), a device
// ("\\.\pipe\...", "\\?\GLOBALROOT\..."), and a drive letter that names a share. A
// drive or volume of this machine behind "\\?\" or "\??\" is judged as such.
bool Is_Not_Judged(const AString &path);

// AString::File_Exists behind the check: true, with failed false, for a path that is
// not judged.
bool Exists(const AString &path, bool &failed);
bool Exists(const AString &path);
// the same for the shell's path test (PathFileExistsW)
bool Path_Exists(const AString &path);

// Counts the file calls made through this road, on every thread: for tests.
long Calls();
}
