// Decimal numbers read from outside text and written into it; see number.h.
#include "text/number.h"

#include <charconv>
#include <cstdlib>

bool leading_number(const char* text, long long& value, const char** end) {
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
