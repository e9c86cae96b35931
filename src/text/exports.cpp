// The string and path operations the executable exports by name, as plain
// C-linkage entry points that forward to the C++ operations.
//
// Calling convention:
// - A member operation takes the object (`this`) as its first parameter.
// - A constructor takes uninitialised storage for a string as its first
//   parameter, constructs the string there and returns that pointer. The
//   caller later destroys it (~string) itself.
// - An operation whose result is a new string (substr, the three operator+)
//   takes uninitialised storage for the result as its very first
//   parameter, before `this`, constructs the result there and returns that
//   pointer.
// - Reference parameters, and the path that make_relative_to_dir takes by
//   value, are passed as pointers; a by-value path is copied on entry.
// - operator= and operator+= return `this`; the non-const operator[]
//   returns a pointer to the character.
// - Failures are the C++ exceptions of the operation (Ex_Arg, Ex_EOF,
//   Ex_Errno, Nomem_Ex); the caller must be able to unwind them.
#include <cstdarg>
#include <cstdio>
#include <new>

#include "text/path.h"
#include "text/string.h"

extern "C" {

string* __ct__6stringFv(void* self) { return new (self) string(); }

string* __ct__6stringFPCc(void* self, const char* s) { return new (self) string(s); }

string* __ct__6stringFPCUc(void* self, const unsigned char* s) { return new (self) string(s); }

string* __ct__6stringFRC6string(void* self, const string* s) { return new (self) string(*s); }

string* __as__6stringFRC6string(string* self, const string* s) { return &(*self = *s); }

string* __as__6stringFPCc(string* self, const char* s) { return &(*self = s); }

const char* __opPCc__6stringCFv(const string* self) { return *self; }

const signed char* __opPCSc__6stringCFv(const string* self) { return *self; }

const unsigned char* __opPCUc__6stringCFv(const string* self) { return *self; }

const char* c_str__6stringCFv(const string* self) { return self->c_str(); }

char __vc__6stringCFi(const string* self, int i) { return (*self)[i]; }

char* __vc__6stringFi(string* self, int i) { return &(*self)[i]; }

string* __pl__6stringCFRC6string(void* result, const string* self, const string* r) {
    return new (result) string(*self + *r);
}

string* __pl__FRC6stringPCc(void* result, const string* l, const char* r) {
    return new (result) string(*l + r);
}

string* __pl__FPCcRC6string(void* result, const char* l, const string* r) {
    return new (result) string(l + *r);
}

string* __apl__6stringFRC6string(string* self, const string* r) { return &(*self += *r); }

string* substr__6stringCFiT1(void* result, const string* self, int start, int count) {
    return new (result) string(self->substr(start, count));
}

void strip__6stringFiT1(string* self, int start, int count) { self->strip(start, count); }

void strip_leading__6stringFi(string* self, int n) { self->strip_leading(n); }

void strip_leading_ws__6stringFv(string* self) { self->strip_leading_ws(); }

void strip_ws__6stringFv(string* self) { self->strip_ws(); }

void strip_crlf__6stringFv(string* self) { self->strip_crlf(); }

void recode_upper_128__6stringFPCc(string* self, const char* table) {
    self->recode_upper_128(table);
}

int parse__6stringCFR6stringT1(const string* self, string* first, string* rest) {
    return self->parse(*first, *rest);
}

int parse__6stringCFR6stringcT1(const string* self, string* first, char sep, string* rest) {
    return self->parse(*first, sep, *rest);
}

int insert__6stringFPC6stringT1(string* self, const string* a, const string* b) {
    return self->insert(a, b);
}

int print__6stringFPCce(string* self, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = self->vprint(format, args);
    va_end(args);
    return n;
}

void save__6stringCFP6__file(const string* self, FILE* f) { self->save(f); }

void load__6stringFP6__file(string* self, FILE* f) { self->load(f); }

void zdie__6stringFPCv(const void* p) { string::zdie(p); }

void fix__4pathFv(path* self) { self->fix(); }

void make_relative_to_dir__4pathF4path(path* self, const path* dir) {
    self->make_relative_to_dir(*dir);
}

void to_slashes__4pathFv(path* self) { self->to_slashes(); }

void to_backslashes__4pathFv(path* self) { self->to_backslashes(); }

}  // extern "C"
