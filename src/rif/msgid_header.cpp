// The 512-byte header of the message-ID base: signature, page size and page
// count; see msgid_base.h.
#include "rif/msgid_base.h"

#include <cstring>

#include "port/file_handle.h"
#include "text/exceptions.h"
#include "text/little_endian.h"

namespace {

// The nine characters and their closing zero must fit in signature_size, or the initializer does
// not compile. Elements left over are zero, and they are written and compared like the rest.
const char signature[msgid_layout::signature_size] = "<_MSGID_>";

}  // namespace

msgid_base::header msgid_base::header::make(int page_size, int pages) {
    header h;
    std::memcpy(h.bytes.data(), signature, sizeof signature);
    le::put32(h.bytes.data() + msgid_layout::page_size_offset, page_size);
    le::put32(h.bytes.data() + msgid_layout::pages_offset, pages);
    return h;
}

// Compares the whole array, closing zero included, so a longer text that merely begins with the
// signature is refused.
bool msgid_base::header::signature_ok() const {
    return std::memcmp(bytes.data(), signature, sizeof signature) == 0;
}

int msgid_base::header::page_size() const {
    return le::get32(bytes.data() + msgid_layout::page_size_offset);
}

int msgid_base::header::pages() const {
    return le::get32(bytes.data() + msgid_layout::pages_offset);
}

// A file shorter than the header fails like a read error, because got must equal the full size.
// The content is not judged here; signature_ok() is a separate step.
void msgid_base::header::read(port::file_handle& file, const string& name) {
    size_t got = 0;
    if (file.read_at(0, bytes.data(), bytes.size(), got) != 0 || got != bytes.size())
        throw Ex_Fail("header::read", "read error", name);
}

void msgid_base::header::write(port::file_handle& file, const string& name) const {
    if (file.write_at(0, bytes.data(), bytes.size()) != 0)
        throw Ex_Fail("header::write", "write error", name);
}
