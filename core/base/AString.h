#pragma once
// The program's own wide string: an owned, always NUL-terminated buffer.

class AException_AString {};

class AString {
public:
    wchar_t *text;
    int capacity;  // characters the buffer holds, terminator included
    int length;    // characters, terminator excluded

    AString();
    AString(const wchar_t *source);
    AString(const AString &other);
    AString(AString &&other) noexcept;
    explicit AString(unsigned number);
    AString(const wchar_t *source, int first, int last);
    ~AString();

    AString &operator=(const wchar_t *source);
    AString &operator=(const AString &other);
    AString &operator=(AString &&other) noexcept;

    AString operator+(const wchar_t *other) const;
    AString operator+(const AString &other) const;

    bool operator==(const wchar_t *other) const;
    bool operator==(const AString &other) const;
    bool operator!=(const wchar_t *other) const;
    bool operator!=(const AString &other) const;
    bool Equals_No_Case(const AString &other) const;

    AString Sub_String(int first, int last) const;
    bool Char_At(int index, wchar_t &character) const;
    bool Find_First(int &position, wchar_t character) const;
    bool Find_From(int start, int &position, wchar_t character) const;
    bool Find_Last(int &position, wchar_t character) const;
    bool Find(int &position, wchar_t character, bool forward) const;
    int Replace_Char(wchar_t from, wchar_t to);
    AString Next_Token(int &position, wchar_t delimiter) const;
    int To_Int() const;
    void Copy_To(unsigned char *buffer, int size, int &offset, bool terminator) const;

    const wchar_t *c_str() const { return text; }

    // True when a file or folder exists at the path the string names; an
    // error of the test counts as not existing (it never throws). The second form also
    // says whether the test failed rather than found nothing.
    bool File_Exists() const;
    bool File_Exists(bool &failed) const;
    // File_Exists's verdict on what GetFileAttributesW answered: the attributes, or
    // INVALID_FILE_ATTRIBUTES and the error
    static bool Attributes_Say_Exists(unsigned long attributes, unsigned long error, bool &failed);
    // True when DeleteFile reports success.
    bool Delete_File() const;

private:
    void Assign(const wchar_t *source, int source_length);
};
