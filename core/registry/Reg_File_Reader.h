#pragma once
// Reads the bytes of a registry export file, "Windows Registry Editor Version 5.00" in UTF-16
// after its mark or "REGEDIT4" in the system's code page, into its sections and values in
// file order. It writes nothing itself: what it reads goes to a Sink (Reg_File_Importer).

#include <windows.h>
#include <string>
#include <vector>

class Reg_File_Reader {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // "[key]", or "[-key]" with deletion; the values that follow belong to it
        virtual void Section(const std::wstring &key, bool deletion) = 0;
        // one value of the last section; "" names the default value ("@")
        virtual void Value(const std::wstring &name, DWORD type, const BYTE *data, DWORD size) = 0;
        // "name"=-
        virtual void Delete_Value(const std::wstring &name) = 0;
        // A line that cannot be read, numbered from 1: nothing of it is handed over; after a
        // header that cannot be read, nothing is handed over until the next good header.
        virtual void Malformed(size_t line_number, const std::wstring &line) = 0;
        // asked every 4096 lines: true ends the reading there (Result::Stopped)
        virtual bool Stop_Requested() { return false; }
    };

    enum class Result {
        Read,         // every line went to the sink, the malformed ones as such
        Not_Reg_File, // no known header: nothing went to the sink
        Stopped,      // the sink asked to stop: the lines after that went nowhere
    };

    static Result Read(const char *bytes, size_t size, Sink &sink);

    // The data of one value as the part after "=" gives it (exposed for tests); false when
    // it cannot be read. unicode tells the file's format (REGEDIT4 keeps its texts in the
    // code page, and so its byte lists of expandable and multi-strings).
    static bool Parse_Data(const std::wstring &text, bool unicode, DWORD &type, std::vector<BYTE> &data);
};
