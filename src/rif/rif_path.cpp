// Changing an existing RIF: a relaying node's path record, and cutting the
// tail off to give back the carried file.
#include "rif/rif.h"

#include "text/exceptions.h"

namespace {

// Opens an existing RIF for reading and writing and positions it at the
// tail, after checking the trailer.
void open_at_tail(rif_stream& stream, const string& file, const char* where) {
    if (open_rif_stream(stream, file, port::open_mode::read_write) != 0)
        throw Ex_Fail(where, "Can't open file", file);
    seek_to_tail(stream);
}

}  // namespace

void add_path_to_rif(const string& file, const addr& self) {
    rif_stream stream;
    open_at_tail(stream, file, "add_path_to_rif");
    string text = self.to_string();
    add_elem('P', text.c_str(), text.length() + 1, stream, static_cast<int32_t>(stream.position));
    if (stream.handle.sync() != 0) throw Ex_Fail("add_path_to_rif", "Can't sync file", file);
}

void unpack_rif(const string& file) {
    rif_stream stream;
    open_at_tail(stream, file, "unpack_rif");
    if (stream.handle.truncate(stream.position) != 0)
        throw Ex_Fail("unpack_rif", "Can't set file size", file);
    if (stream.handle.sync() != 0) throw Ex_Fail("unpack_rif", "Can't sync file", file);
}
