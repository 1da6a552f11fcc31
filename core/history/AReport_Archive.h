#pragma once
// The checks a report history file passes before the serialization library reads it: the
// files are small text archives, "22 serialization::archive <version>" and unsigned
// numbers, and a damaged or planted one must neither make the reader allocate what its
// header claims nor turn "-1" into 4294967295.

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <sstream>
#include <string>
#include "CProgramLog.h"

class AReport_Archive {
public:
    // far more than the longest report (51 counts of ten digits), so a good file always fits
    static const size_t Max_Bytes = 64 * 1024;

    // The file's text up to its first fault. opened is false when the file could not be
    // read at all; problem is empty for a whole file, else says what was wrong (the text is
    // then empty when not even the header could be trusted).
    static std::string Checked_Text(const std::wstring &path, bool &opened, std::wstring &problem);

    // The file's bytes for the object: its text archive with CR LF line ends, as the report
    // files have always been written.
    template <class Object>
    static std::string Text(const Object &object)
    {
        std::ostringstream stream;
        {
            boost::archive::text_oarchive archive(stream);
            archive << object;
        }
        return With_Line_Ends(stream.str());
    }
    static std::string With_Line_Ends(const std::string &text);

    // Loads the object from a checked file. A file that did not open is false without a
    // log entry; a damaged one is false with one entry under the title, and keeps what was
    // read before the damage.
    template <class Object>
    static bool Load(const std::wstring &path, Object &object, const wchar_t *log_title)
    {
        bool opened = false;
        std::wstring problem;
        const std::string text = Checked_Text(path, opened, problem);
        if (!opened)
            return false;
        bool read = false;
        if (!text.empty()) {
            try {
                std::istringstream stream(text);
                boost::archive::text_iarchive archive(stream);
                archive >> object;
                read = true;
            } catch (...) {
                if (problem.empty())
                    problem = L"exception";
            }
        }
        if (problem.empty())
            return read;
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(log_title, problem.c_str());
        return false;
    }
};
