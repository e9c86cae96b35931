// Decimal numbers read from outside text (files, RIPs, the command line),
// and written into the system's own files.
// Every reader here gives a value in 64 bits and never overflows: a number
// with more digits than fit is held at the largest value of its sign, so a
// range check after it refuses the number instead of taking a wrapped one.
#pragma once

#include <string>

#include "text/string.h"

// The leading number of text in the "atoi" form: leading white space, an
// optional sign, then decimal digits; what follows is not looked at. False
// when there is no digit. end (when given) receives where the digits stop.
bool leading_number(const char* text, long long& value, const char** end = nullptr);

// The leading number of text when it lies in min..max. False, with value
// unchanged, when there is no digit or the number lies outside.
bool leading_number_in(const char* text, long long min, long long max, long long& value);

// Up to count leading numbers separated by one separator character each, as
// scanf reads "%d/%d/%d": the answer is how many were read.
int separated_numbers(const char* text, char separator, long long values[], int count);

// Appends the decimal digits of n to text, then `after` unless it is NUL.
void append_decimal(std::string& text, long long n, char after = '\0');
