// The record level of a routed file (RIF): reading and writing the numbers
// and tagged records that follow the carried file's bytes.
//
// Layout of a RIF (every number signed 32-bit, least significant byte first):
//
//   offset 0            the carried content, S bytes (S may be 0)
//   offset S            the tail: records, one after the other, in the order
//                       they were appended
//   file size - 4       the trailer: S, pointing back at the tail
//
// A record is its length L (the letter plus the data), the letter (one byte)
// and L - 1 data bytes: the record's text and one zero byte. A reader that
// was positioned by seek_to_tail stops at the trailer's start: a record that
// would run past it, or one whose L is 0 or less, is refused.
#pragma once

#include <cstdint>

#include "port/file_handle.h"
#include "text/string.h"

// The size of the trailer and of a record's length word.
const int rif_number_size = 4;
// Records are read into a buffer of this size (letter plus data); a longer
// record is refused, so writers keep a record's text within
// rif_record_buffer_size - 2 characters.
const int rif_record_buffer_size = 2000;

// An open RIF and the offset the next record operation works at.
struct rif_stream {
    port::file_handle handle;
    string name;  // the file's name, for error texts
    long long position = 0;
    long long tail_end = 0;  // where the trailer begins; set by seek_to_tail
};

// Opens `name` into `stream` at position 0. 0 or the errno of the failure.
int open_rif_stream(rif_stream& stream, const string& name, port::open_mode mode);

// Writes value as four bytes, least significant first, at the position and
// moves past them. Ex_Fail ("putlong", "write failed") on a write error.
void putlong(rif_stream& stream, int32_t value);

// Reads four bytes at the position into value and moves past them.
// Ex_Fail ("getlong", "read failed") when they cannot all be read.
void getlong(rif_stream& stream, int32_t& value);

// Appends one record with the letter and `length` data bytes (the text and
// its zero byte) over the old trailer, then the new trailer tail_offset: the
// file grows by length + 5 bytes. REQUIRES: the file ends in a trailer,
// length >= 0. Ex_Fail ("add_elem", "write fail for type " + letter) when the
// record cannot be written.
void add_elem(char letter, const char* data, int length, rif_stream& stream, int32_t tail_offset);

// Reads the record at the position: its L into length, then the letter and
// data into buffer, and moves past it. REQUIRES: stream positioned inside the
// tail by seek_to_tail. Raises Ex_Fail with where "get_elem" and what
// "elem. buffer overflow" (L > buffer_size), "bad record length" (L <= 0),
// "record runs past the tail" or "read failed".
void get_elem(char* buffer, int buffer_size, int& length, rif_stream& stream);

// Reads the trailer and positions at the tail's first record; tail_end
// becomes the trailer's offset. Ex_Fail with where "seek_to_tail" and what
// "file too short for a RIF" (under 4 bytes) or "trailer points outside the
// file" (negative, or beyond the trailer itself); "seek failed" when the
// file's size is not available.
void seek_to_tail(rif_stream& stream);
