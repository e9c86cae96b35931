// Decimal numbers read from outside text and written into it; see number.h.
#include "text/number.h"

#include <charconv>
#include <cstdlib>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Plain digits, as large files hold them, read without the C library's
// general parser; 18 digits cannot overflow. False for anything else.
bool plain_digits(const char* text, long long& value, const char** end) {
    const int most = 18;
    long long read = 0;
    const char* at = text;
    while (at - text < most && is_digit(*at)) read = read * 10 + (*at++ - '0');
    if (at == text || is_digit(*at)) return false;
    value = read;
    if (end) *end = at;
    return true;
}

}  // namespace

bool leading_number(const char* text, long long& value, const char** end) {
    if (plain_digits(text, value, end)) return true;
    char* stop = nullptr;
    long long read = std::strtoll(text, &stop, 10);
    if (stop == text) return false;
    value = read;
    if (end) *end = stop;
    return true;
}

bool leading_number_in(const char* text, long long min, long long max, long long& value) {
    long long read = 0;
    if (!leading_number(text, read) || read < min || read > max) return false;
    value = read;
    return true;
}

int separated_numbers(const char* text, char separator, long long values[], int count) {
    const char* at = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*at != separator) return i;
            ++at;
        }
        if (!leading_number(at, values[i], &at)) return i;
    }
    return count;
}

void append_decimal(std::string& text, long long n, char after) {
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    if (after) text += after;
}
