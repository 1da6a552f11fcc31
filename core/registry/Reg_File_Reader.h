#pragma once
// Reads the bytes of a registry export file into its sections and values in file order, as
// the system's registry editor reads them: "Windows Registry Editor Version 5.00" or
// "REGEDIT4" in UTF-16 after its mark or in the system's code page, and the Windows 3.1
// form ("REGEDIT", then "HKEY_CLASSES_ROOT\key = text" lines). It writes nothing itself:
// what it reads goes to a Sink (Reg_File_Importer).
//
// Where the editor refuses a line, so does the reader: the line is told as malformed and
// the next one is read on its own. Deliberately apart from the editor's reading, where it
// would lose or misplace what the file holds:
// - a key or value name holding a NUL is refused (the registry cannot take it whole), and a
//   NUL anywhere else is read as a character, never as the end of the file;
// - hex(1), hex(2) and hex(7) data keeps its exact bytes, with no terminator added;
// - a continued byte list ends at the first line that cannot continue it, and that line is
//   read again on its own (a section header there opens its section);
// - the values after a section header that cannot be read go nowhere.
// - a value line that is the file's last and ends without its line end, and a byte list the
//   file's end breaks off, are refused: the file may have been cut there, and a number or a
//   list cut short still reads as one (the editor's exports and our own files end with a
//   blank line).

#include <windows.h>
#include <string>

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
        // A line that cannot be read, numbered from 1, with its first characters: nothing of
        // it is handed over; after a header that cannot be read, nothing is handed over until
        // the next good header.
        virtual void Malformed(size_t line_number, const std::wstring &line) = 0;
        // asked every few thousand lines: true ends the reading there
        virtual bool Stop_Requested() { return false; }
    };

    enum class Result {
        Read,         // every line went to the sink, the malformed ones as such
        Not_Reg_File, // no known header: nothing went to the sink
        Stopped,      // the sink asked to stop: the lines after that point were not read
    };

    // how many lines are read between two questions to the sink's Stop_Requested
    static const size_t Lines_Between_Stop_Checks = 4096;

    static Result Read(const char *bytes, size_t size, Sink &sink);
};
