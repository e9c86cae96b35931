// The shared, copy-on-write text buffer behind `string`: construction,
// assignment, concatenation, editing, the word splitters, the template
// filler, formatting and the line reader and writer.
#include "text/string.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "port/files.h"
#include "text/exceptions.h"
#include "text/words.h"

namespace {

int text_length(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// Fills the template t into out (when out is not null) and returns the
// filled length; *count receives the number of digit placeholders.
int fill_template(const char* t, const char* a, const char* b, char* out, int* count) {
    int n = 0;
    *count = 0;
    auto put = [&](const char* s, int len) {
        if (out && len > 0) std::memcpy(out + n, s, len);
        n += len;
    };
    for (; *t; ++t) {
        if (t[0] == '%' && t[1] == '%') {
            put("%", 1);
            ++t;
        } else if (t[0] == '%' && t[1] >= '0' && t[1] <= '9') {
            const char* with = t[1] == '0' ? a : b;
            put(with, text_length(with));
            ++*count;
            ++t;
        } else {
            put(t, 1);
        }
    }
    return n;
}

}  // namespace

string_rep* string_rep::create(int length) {
    size_t bytes = sizeof(string_rep) + static_cast<size_t>(length) + 1;
    void* block = ::operator new(bytes, std::nothrow);
    string::zdie(block);
    char* storage = static_cast<char*>(block) + sizeof(string_rep);
    std::memset(storage, 0, static_cast<size_t>(length) + 1);
    return new (block) string_rep(storage, length);
}

string_rep* string_rep::empty() {
    static string_rep* const shared = create(0);
    return shared;
}

void string_rep::destroy(string_rep* r) {
    r->~string_rep();
    ::operator delete(r);
}

namespace {

string_rep* shared_empty() {
    string_rep* r = string_rep::empty();
    ++r->refs;
    return r;
}

string_rep* copy_rep(const char* s, int n) {
    if (n == 0) return shared_empty();
    string_rep* r = string_rep::create(n);
    std::memcpy(r->text, s, n);
    return r;
}

void release(string_rep* r) {
    if (--r->refs < 1) string_rep::destroy(r);
}

}  // namespace

string::string() : rep(shared_empty()) {}

string::string(const char* s) : rep(copy_rep(s, text_length(s))) {}

// An empty view may have no text at all.
string::string(std::string_view text)
    : rep(text.empty()
              ? shared_empty()
              : copy_rep(text.data(), static_cast<int>(strnlen(text.data(), text.size())))) {}

string::string(const unsigned char* s) : string(reinterpret_cast<const char*>(s)) {}

string::string(const string& s) : rep(s.rep) { ++rep->refs; }

string::~string() { release(rep); }

void string::adopt(string_rep* r) {
    release(rep);
    rep = r;
}

string string::from_text(const char* text, int n) {
    string s;
    s.adopt(copy_rep(text, n));
    return s;
}

string& string::operator=(const string& s) {
    ++s.rep->refs;
    adopt(s.rep);
    return *this;
}

// The copy is made before the old text goes, so s may point into it.
string& string::operator=(const char* s) {
    adopt(copy_rep(s, text_length(s)));
    return *this;
}

char string::operator[](int i) const {
    if (i < 0 || i > rep->length) throw Ex_Arg("string::operator[]", "index out of range", "");
    return rep->text[i];
}

// The terminating zero can be read but not written: a write there would
// leave a text without an end.
char& string::operator[](int i) {
    if (i < 0 || i >= rep->length) throw Ex_Arg("string::operator[]", "index out of range", "");
    make_unique();
    return rep->text[i];
}

void string::make_unique() {
    if (rep->refs == 1) return;
    string_rep* r = string_rep::create(rep->length);
    std::memcpy(r->text, rep->text, strnlen(rep->text, rep->length));
    adopt(r);
}

void string::recount() { rep->length = text_length(rep->text); }

string string::operator+(const string& r) const {
    string s;
    s.adopt(string_rep::create(rep->length + r.rep->length));
    std::memcpy(s.rep->text, rep->text, rep->length);
    std::memcpy(s.rep->text + rep->length, r.rep->text, r.rep->length);
    return s;
}

string& string::operator+=(const string& r) {
    string joined = *this + r;
    return *this = joined;
}

string operator+(const string& l, const char* r) { return l + string(r); }

string operator+(const char* l, const string& r) { return string(l) + r; }

string string::substr(int start, int count) const {
    if (start < 0 || count < 0 || start > rep->length) return string();
    if (count == 0 || count > rep->length - start) count = rep->length - start;
    return from_text(rep->text + start, count);
}

void string::strip(int start, int count) {
    if (start < 0 || count < 0 || start > rep->length) return;
    make_unique();
    if (count == 0 || count > rep->length - start) {
        rep->text[start] = '\0';
        rep->length = start;
        return;
    }
    char* at = rep->text + start;
    std::memmove(at, at + count, rep->length - start - count + 1);
    rep->length -= count;
}

void string::strip_leading(int n) {
    if (n <= 0) return;
    if (n > rep->length) n = rep->length;
    strip(0, n);
}

void string::strip_leading_ws() {
    int n = 0;
    while (is_blank(rep->text[n])) ++n;
    strip_leading(n);
}

void string::strip_ws() {
    strip_leading_ws();
    make_unique();
    int end = rep->length;
    while (end > 0 && is_trailing_space(rep->text[end - 1])) --end;
    rep->text[end] = '\0';
    rep->length = end;
}

void string::strip_crlf() {
    make_unique();
    rep->text[std::strcspn(rep->text, "\r\n")] = '\0';
    recount();
}

void string::recode_upper_128(const char* table) {
    make_unique();
    for (char* p = rep->text; *p; ++p) {
        unsigned char byte = static_cast<unsigned char>(*p);
        if (byte >= 128) *p = table[byte - 128];
    }
    recount();
}

int string::parse(string& first, string& rest) const {
    int i = static_cast<int>(std::strcspn(rep->text, " \t"));
    if (rep->text[i] == '\0') {
        string whole = *this;
        first = whole;
        rest = string();
        return 0;
    }
    string head = from_text(rep->text, i);
    string tail = from_text(rep->text + i, text_length(rep->text + i));
    tail.strip_ws();
    first = head;
    rest = tail;
    return 1;
}

int string::parse(string& first, char sep, string& rest) const {
    const char* at = sep ? std::strchr(rep->text, sep) : nullptr;
    if (!at) {
        string whole = *this;
        first = whole;
        rest = string();
        return 0;
    }
    string head = from_text(rep->text, static_cast<int>(at - rep->text));
    string tail(at + 1);
    tail.strip_ws();
    first = head;
    rest = tail;
    return 1;
}

void append_filled(std::string& out, const char* t, const char* a, const char* b) {
    int count = 0;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(fill_template(t, a, b, nullptr, &count)));
    fill_template(t, a, b, out.data() + start, &count);
}

// A missing a or b fills in as the empty text.
int string::insert(const string* a, const string* b) {
    const char* a_text = a ? a->c_str() : nullptr;
    const char* b_text = b ? b->c_str() : nullptr;
    int count = 0;
    int n = fill_template(rep->text, a_text, b_text, nullptr, &count);
    string_rep* r = string_rep::create(n);
    fill_template(rep->text, a_text, b_text, r->text, &count);
    adopt(r);
    return count;
}

int string::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprint(format, args);
    va_end(args);
    return n;
}

// Up to 2047 characters are formatted on the stack; longer output is
// formatted again straight into a representation of the right size.
int string::vprint(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) {
        *this = "";
    } else if (n < static_cast<int>(sizeof buffer)) {
        *this = buffer;
    } else {
        string_rep* r = string_rep::create(n);
        std::vsnprintf(r->text, static_cast<size_t>(n) + 1, format, again);
        adopt(r);
    }
    va_end(again);
    return n;
}

void string::save(FILE* f) const {
    if (std::fputs(rep->text, f) == EOF || std::fputs("\n", f) == EOF) {
        int err = errno;
        throw Ex_Errno("string::save", "Write error", err ? err : EIO);
    }
}

namespace {

const int chunk_size = 4096;

}  // namespace

// The chunks of a long line are gathered in a buffer that grows by doubling,
// so reading a line costs time in proportion to its length; the string is
// made once at the end. A NUL byte ends the text of its chunk, as it ends
// any text taken from a C string.
void string::load(FILE* f, bool* held_nul) {
    *this = "";
    if (held_nul) *held_nul = false;
    std::string line;
    char chunk[chunk_size];
    for (bool started = false;; started = true) {
        int n = port::read_line_chunk(f, chunk, chunk_size);
        if (n == 0) {
            int err = errno;
            if (std::ferror(f)) throw Ex_Errno("string::load", "Read error", err ? err : EIO);
            if (!started) throw Ex_EOF("string::load", "EOF", "");
            break;
        }
        size_t text = std::strlen(chunk);
        if (held_nul && text < static_cast<size_t>(n)) *held_nul = true;
        const bool ends = std::memchr(chunk, '\r', n) || std::memchr(chunk, '\n', n);
        if (!started && ends) {  // the common line, of one chunk
            *this = from_text(chunk, static_cast<int>(text));
            return;
        }
        if (line.size() + text > static_cast<size_t>(INT_MAX)) throw Nomem_Ex();
        line.append(chunk, text);
        if (ends) break;
    }
    *this = from_text(line.data(), static_cast<int>(line.size()));
}

void string::zdie(const void* p) {
    if (!p) throw Nomem_Ex();
}

bool string::same_rep(const string& other) const { return rep == other.rep; }

int string::compare_kind() const { return 0; }
