// The system's text type: a small handle onto a shared, reference-counted,
// copy-on-write character buffer. It also carries the comparison protocol
// (exact, case-insensitive, domain), the line reader and writer used for
// every text file, the word splitters and the "%0".."%9" template filler.
//
// The reference count is not atomic: a string, and every copy of it, belongs
// to one thread. Helper threads (port/files.h) are handed std::string.
//
// Its code: string.cpp (the buffer, lines, words, templates),
// string_compare.cpp (the comparisons), string_convert.cpp (case and
// character-set conversion).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

class string_rep {
public:
    // REQUIRES: length >= 0. A representation with length + 1 bytes of text,
    // NUL-filled, allocated with the text in one block; count 1.
    static string_rep* create(int length);
    // The shared representation of the empty text, never freed; every
    // handle on it counts as one reference.
    static string_rep* empty();
    // Frees r (count dropped to 0).
    static void destroy(string_rep* r);
    string_rep(const string_rep&) = delete;
    string_rep& operator=(const string_rep&) = delete;

    char* text;
    int refs;
    int length;

private:
    string_rep(char* storage, int length) : text(storage), refs(1), length(length) {}
    ~string_rep() = default;
};

class string {
public:
    string();
    string(const char* s);
    string(const unsigned char* s);
    // A copy of the bytes of text (a NUL among them ends the text).
    explicit string(std::string_view text);
    string(const string& s);
    virtual ~string();

    string& operator=(const string& s);
    string& operator=(const char* s);

    operator const char*() const { return rep->text; }
    operator const signed char*() const { return reinterpret_cast<const signed char*>(rep->text); }
    operator const unsigned char*() const {
        return reinterpret_cast<const unsigned char*>(rep->text);
    }
    const char* c_str() const { return rep->text; }

    // Index 0..length inclusive (length yields the NUL); else Ex_Arg.
    char operator[](int i) const;
    char& operator[](int i);

    string operator+(const string& r) const;
    string& operator+=(const string& r);

    string substr(int start, int count) const;
    void strip(int start, int count);
    void strip_leading(int n);
    void strip_leading_ws();
    void strip_ws();
    void strip_crlf();
    void recode_upper_128(const char* table);

    int parse(string& first, string& rest) const;
    int parse(string& first, char sep, string& rest) const;
    int insert(const string* a, const string* b);
    int print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The va_list form of print, for wrappers that forward their arguments.
    int vprint(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    void save(FILE* f) const;
    // Reads one line with its line end; when held_nul is given, it tells
    // whether a NUL byte cut the text of the line.
    void load(FILE* f, bool* held_nul = nullptr);

    static void zdie(const void* p);

    virtual bool same_rep(const string& other) const;
    virtual int compare_kind() const;

    int length() const { return rep->length; }
    bool empty() const { return rep->length == 0; }
    // Recomputes the recorded length after writes through operator[].
    void recount();

protected:
    void make_unique();

private:
    // Releases the current representation and takes over r (count already 1).
    void adopt(string_rep* r);
    // A string holding a copy of the n bytes at text.
    static string from_text(const char* text, int n);
    string_rep* rep;
};

string operator+(const string& l, const char* r);
string operator+(const char* l, const string& r);

bool operator==(const string& a, const string& b);
bool operator<(const string& a, const string& b);
inline bool operator!=(const string& a, const string& b) { return !(a == b); }
bool operator==(const string& a, const char* b);
inline bool operator!=(const string& a, const char* b) { return !(a == b); }

// Appends template t filled as string::insert fills it ("%0" a, "%1".."%9"
// b, "%%" a percent sign; a null a or b counts as empty) to out.
void append_filled(std::string& out, const char* t, const char* a, const char* b);

// ASCII-only case changes of a copy.
string upper(const string& s);
string lower(const string& s);

// Decimal number in the C "atoi" manner: leading blanks, optional sign,
// digits up to the first non-digit; no digits give 0.
long to_number(const string& s);

// Control characters (below 32, and DEL) end or break lines in the files the
// system writes; a text from outside that holds one cannot be stored as it is.
bool is_control(char c);
bool holds_control(const string& s);
// A copy with every control character replaced by '?', for quoting a text
// from outside in an error line.
string controls_masked(const string& s);
// A control character, a blank or a tab: a text meant to be one word.
bool holds_blank_or_control(const string& s);
