#include "Workbook.h"

#include <windows.h>
#include <string>
#include "Compound_File.h"

namespace YExcel {

namespace {
const uint16_t Record_CODEPAGE = 0x0042;
const uint16_t Record_WINDOW1 = 0x003D;
const uint16_t Record_FONT = 0x0031;
const uint16_t Record_XF = 0x00E0;
const uint16_t Record_STYLE = 0x0293;
const uint16_t Record_BOUNDSHEET = 0x0085;

void Write_Xf(Biff_Buffer &out, bool style)
{
    out.Begin_Record(Record_XF);
    out.Put_U16(0);                         // font 0
    out.Put_U16(0);                         // format "General"
    out.Put_U16(style ? 0xFFF5 : 0x0001);   // locked; a style's parent is none, a cell's is style 0
    out.Put_U8(0x20);                       // bottom aligned
    out.Put_U8(0);
    out.Put_U8(0);
    out.Put_U8(style ? 0xF4 : 0x00);
    out.Put_U32(0);
    out.Put_U32(0);
    out.Put_U16(0x20C0);                    // automatic pattern colours
}

void Write_Globals(Biff_Buffer &out, const std::vector<std::wstring> &names, std::vector<size_t> &sheet_offsets,
                   const Shared_String_Table &strings)
{
    out.Put_Bof(0x0005);  // workbook globals

    out.Begin_Record(Record_CODEPAGE);
    out.Put_U16(1200);  // UTF-16

    out.Begin_Record(Record_WINDOW1);
    out.Put_U16(0);
    out.Put_U16(0);
    out.Put_U16(0x4000);
    out.Put_U16(0x2000);
    out.Put_U16(0x0038);  // scroll bars and sheet tabs shown
    out.Put_U16(0);
    out.Put_U16(0);
    out.Put_U16(1);
    out.Put_U16(600);

    // readers expect four fonts before any other (index 4 does not exist in the format)
    for (int i = 0; i < 4; ++i) {
        out.Begin_Record(Record_FONT);
        out.Put_U16(200);  // 10 points
        out.Put_U16(0);
        out.Put_U16(0x7FFF);
        out.Put_U16(400);
        out.Put_U16(0);
        out.Put_U8(0);
        out.Put_U8(0);
        out.Put_U8(0);
        out.Put_U8(0);
        out.Put_Short_Text(L"Arial");
    }

    // the fifteen style formats readers expect, then the one cell format (15)
    for (int i = 0; i < 15; ++i)
        Write_Xf(out, true);
    Write_Xf(out, false);

    out.Begin_Record(Record_STYLE);
    out.Put_U16(0x8000);  // built-in style on format 0
    out.Put_U8(0);        // "Normal"
    out.Put_U8(0xFF);

    for (const std::wstring &name : names) {
        out.Begin_Record(Record_BOUNDSHEET);
        sheet_offsets.push_back(out.Size());
        out.Put_U32(0);  // the sheet's BOF position, patched once it is known
        out.Put_U16(0);  // visible worksheet
        out.Put_Short_Text(name);
    }

    strings.Write(out);

    out.Put_Eof();
}
}

void Workbook::New(int sheet_count)
{
    sheets.clear();
    for (int i = 1; i <= sheet_count; ++i)
        sheets.push_back(std::make_unique<Worksheet>(L"Sheet" + std::to_wstring(i)));
}

Worksheet *Workbook::Get_Worksheet(const wchar_t *name)
{
    if (!name)
        return nullptr;
    for (auto &sheet : sheets) {
        if (sheet->Name() == name)
            return sheet.get();
    }
    return nullptr;
}

std::vector<uint8_t> Workbook::Build_Stream() const
{
    // the sheets first, so that the shared strings are complete before the globals
    Shared_String_Table strings;
    std::vector<Biff_Buffer> sheet_streams(sheets.size());
    std::vector<std::wstring> names;
    for (size_t i = 0; i < sheets.size(); ++i) {
        sheets[i]->Write(sheet_streams[i], strings, i == 0);
        names.push_back(sheets[i]->Name());
    }

    Biff_Buffer stream;
    std::vector<size_t> offset_fields;
    Write_Globals(stream, names, offset_fields, strings);
    for (size_t i = 0; i < sheet_streams.size(); ++i) {
        stream.Patch_U32(offset_fields[i], static_cast<uint32_t>(stream.Size()));
        stream.Append(sheet_streams[i]);
    }
    return stream.Bytes();
}

bool Workbook::Save(const wchar_t *path) const
{
    // a workbook without a sheet is not one that readers open
    if (!path || !*path || sheets.empty())
        return false;
    std::vector<uint8_t> stream;
    try {
        stream = Build_Stream();
    } catch (const std::exception &) {
        return false;
    }
    return Compound_File::Write(path, L"Workbook", stream);
}

bool Workbook::Wide_Name(const char *path, std::wstring &wide)
{
    wide.clear();
    if (!path || !*path)
        return false;
    int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0)
        return false;
    wide.assign(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, &wide[0], length) != length)
        return false;
    wide.resize(static_cast<size_t>(length - 1));
    return true;
}

bool Workbook::Save(const char *path) const
{
    std::wstring wide;
    return Wide_Name(path, wide) && Save(wide.c_str());
}

}
