#pragma once
// What bench_answer knows of the floor program (Start_Floor.cpp).

#include <windows.h>

namespace Start_Floor {
constexpr const wchar_t *Window_Class = L"HivekeeperStartFloorWnd";
constexpr const wchar_t *Image_Name = L"bench_start_floor.exe";
// the program's own "end now", which the bench sends both
constexpr UINT Exit_Message = WM_USER + 210;
}
