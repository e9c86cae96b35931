// Numbers and records of a RIF's tail; see rif_records.h.
#include "rif/rif_records.h"

#include <string>

#include "text/exceptions.h"
#include "text/little_endian.h"

// With position and tail_end both 0, get_elem refuses to read until seek_to_tail has set the
// bounds.
int open_rif_stream(rif_stream& stream, const string& name, port::open_mode mode) {
    stream.name = name;
    stream.position = 0;
    stream.tail_end = 0;
    return stream.handle.open(name.c_str(), mode);
}

void putlong(rif_stream& stream, int32_t value) {
    unsigned char bytes[rif_number_size];
    le::put32(bytes, value);
    if (stream.handle.write_at(stream.position, bytes, sizeof bytes) != 0)
        throw Ex_Fail("putlong", "write failed", "");
    stream.position += rif_number_size;
}

void getlong(rif_stream& stream, int32_t& value) {
    unsigned char bytes[rif_number_size];
    size_t got = 0;
    // A short read need not be reported as an error, so get32_at also checks that got covers all
    // four bytes.
    if (stream.handle.read_at(stream.position, bytes, sizeof bytes, got) != 0 ||
        !le::get32_at(bytes, got, 0, value))
        throw Ex_Fail("getlong", "read failed", "");
    stream.position += rif_number_size;
}

// The record and the new trailer go out in one write over the old trailer.
void add_elem(char letter, const char* data, int length, rif_stream& stream, int32_t tail_offset) {
    // The stored length counts the letter. For 'Y' with "File", length is 5 and the stored value
    // 6; the record takes 4 + 6 = 10 bytes, and the 4 of the new trailer replace the old one, so
    // the file grows by 10.
    std::string record = le::encode32(length + 1);
    record += letter;
    record.append(data, static_cast<size_t>(length));
    record += le::encode32(tail_offset);
    long long size = 0;
    // The place comes from the file's present size, not from stream.position. A file under four
    // bytes has no trailer to overwrite, which is why write_tail puts one down with putlong first.
    if (stream.handle.size(size) != 0 || size < rif_number_size ||
        stream.handle.write_at(size - rif_number_size, record.data(), record.size()) != 0) {
        string what;
        what.print("write fail for type %c", letter);
        throw Ex_Fail("add_elem", what, "");
    }
    stream.position = size - rif_number_size + static_cast<long long>(record.size());
}

void get_elem(char* buffer, int buffer_size, int& length, rif_stream& stream) {
    // Without this check the trailer's own bytes could be taken for a length word.
    if (stream.tail_end - stream.position < rif_number_size)
        throw Ex_Fail("get_elem", "record runs past the tail", stream.name);
    int32_t value = 0;
    getlong(stream, value);
    length = value;
    // Comes before the cast to size_t below, which would turn a negative length into a huge one.
    if (length <= 0) throw Ex_Fail("get_elem", "bad record length", stream.name);
    if (length > buffer_size) throw Ex_Fail("get_elem", "elem. buffer overflow", "");
    // The position is already past the length word, so this compares the letter and data with what
    // is left before the trailer.
    if (length > stream.tail_end - stream.position)
        throw Ex_Fail("get_elem", "record runs past the tail", stream.name);
    size_t got = 0;
    size_t wanted = static_cast<size_t>(length);
    if (stream.handle.read_at(stream.position, buffer, wanted, got) != 0 || got != wanted)
        throw Ex_Fail("get_elem", "read failed", "");
    stream.position += length;
}

void seek_to_tail(rif_stream& stream) {
    long long size = 0;
    if (stream.handle.size(size) != 0) throw Ex_Fail("seek_to_tail", "seek failed", "");
    if (size < rif_number_size)
        throw Ex_Fail("seek_to_tail", "file too short for a RIF", stream.name);
    stream.position = size - rif_number_size;
    int32_t tail = 0;
    getlong(stream, tail);
    // A tail equal to the trailer's offset is allowed and means there are no records. In a file of
    // 150 bytes the trailer begins at 146, so values from 0 to 146 pass.
    if (tail < 0 || tail > size - rif_number_size)
        throw Ex_Fail("seek_to_tail", "trailer points outside the file", stream.name);
    stream.tail_end = size - rif_number_size;
    // Set last, because getlong has moved the position to the end of the file. add_path_to_rif
    // reuses this offset as the new trailer, and unpack_rif cuts the file there.
    stream.position = tail;
}
