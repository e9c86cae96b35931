// The hash and the pages of the message-ID base; see msgid_base.h.
#include "rif/msgid_base.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/exceptions.h"

// The result decides which page holds an identifier, so a change to any step here would make
// lookups in an existing base go to the wrong page. An empty id hashes to 0 and lands on page 0.
int msgid_hash(const string& id, int pages) {
    if (pages < 1) throw Ex_Arg("msgid_hash", "Invalid page count", "");
    const unsigned char* bytes = id;
    uint32_t h = 0;
    // From the terminating zero back to the first character.
    for (size_t i = std::strlen(id.c_str()) + 1; i-- > 0;) {
        // Read as unsigned char, so bytes above 127 are not sign-extended into the shifts.
        uint32_t b = bytes[i];
        uint32_t t = ((b << 13) ^ h) + (b << 7);
        t = t ^ b ^ (b >> 3);
        // Rotates left by two bits, so the top bits come back at the bottom instead of being lost.
        h = (t << 2) | (t >> 30);
    }
    h &= 0x7FFFFFFFu;
    // With one page the loop below would never end: h / 1 + h % 1 is h again.
    if (pages == 1) return 0;
    const uint32_t count = static_cast<uint32_t>(pages);
    while (h >= count) h = h / count + h % count;
    // Folding quotient and remainder together brings h below the page count. With 10 pages, 1234
    // becomes 123 + 4 = 127, then 12 + 7 = 19, then 1 + 9 = 10, then 1 + 0 = 1.
    return static_cast<int>(h);
}

// Reads nothing: it gives the file offset of page p, for load_page and write_page alike. The
// product is formed in long long, so a large base does not overflow int.
long long msgid_base::read_page(int p) const {
    if (p < 0 || p >= header_.pages())
        throw Ex_Errno::plain_number("msgid_base::read_page", "invalid page number", p);
    return static_cast<long long>(msgid_layout::header_size) +
           static_cast<long long>(p) * header_.page_size();
}

void msgid_base::load_page(int p) {
    const char* where = "msgid_base::load_page";
    if (!open_) throw Ex_Fail(where, "Base is not open", name_);
    // A changed page goes back under its old number before the buffer is reused. The mark is
    // cleared only after the write succeeds, so a failed write leaves the change pending.
    if (changed_) {
        write_page(page_number_);
        changed_ = false;
    }
    // Computed before the page number is dropped, so an invalid p throws while the buffer still
    // counts as loaded.
    long long at = read_page(p);
    // Stays -1 until the read is complete; after a failed or short read check_in_buf then refuses
    // the buffer.
    page_number_ = -1;
    size_t got = 0;
    throw_if_errno(file_.read_at(at, page_.data(), page_.size(), got), where, "read error");
    if (got != page_.size()) throw Ex_Fail(where, "read error", name_);
    page_number_ = p;
}

void msgid_base::write_page(int p) {
    throw_if_errno(file_.write_at(read_page(p), page_.data(), page_.size()),
                   "msgid_base::write_page", "write error");
}

// Shifts the page's contents towards its end to make room for id in front;
// what passes the end is lost, and the identifier cut there is removed.
void msgid_base::insert_front(const char* id, size_t length) {
    unsigned char* page = page_.data();
    const size_t size = page_.size();
    std::memmove(page + length + 1, page, size - (length + 1));
    std::memcpy(page, id, length);
    page[length] = 0;
    // The page must end in two zeroes, and a single last zero may just close a full identifier, so
    // the scan then starts one byte earlier. In a ten-byte page, "x" put before "abc" and "def"
    // leaves "def" and one zero at the end, and "def" is cleared.
    size_t i = page[size - 1] == 0 ? size - 2 : size - 1;
    for (; page[i] != 0; --i) {
        page[i] = 0;
        // i is unsigned and would wrap round below zero.
        if (i == 0) break;
    }
}

// Returns true only if id was there before the call; false covers both "absent" and "just added".
bool msgid_base::check_in_buf(const string& id, bool add) {
    const char* where = "msgid_base::check_in_buf";
    if (page_number_ < 0) throw Ex_Fail(where, "No page loaded", name_);
    const char* text = id.c_str();
    const size_t id_length = std::strlen(text);
    const char* page = reinterpret_cast<const char*>(page_.data());
    const size_t size = page_.size();
    for (size_t pos = 0;;) {
        size_t length = pos < size ? strnlen(page + pos, size - pos) : 0;
        if (pos >= size || pos + length == size)
            throw Ex_Errno::plain_number(where, "buffer doesn't end with two zeroes",
                                         static_cast<long>(read_page(page_number_)));
        // An empty string is the second of two zeroes in a row and marks the end of the list.
        if (length == 0) break;
        if (length == id_length && std::memcmp(page + pos, text, length) == 0) return true;
        pos += length + 1;
    }
    if (!add) return false;
    // Only marks the page; the next load_page writes it to the file.
    changed_ = true;
    insert_front(text, std::min(id_length, static_cast<size_t>(msgid_layout::max_id_length)));
    // A page that fails this check is dropped, unmarked and without a number, so that it cannot
    // reach the file.
    if (page_[size - 1] != 0 || page_[size - 2] != 0) {
        changed_ = false;
        page_number_ = -1;
        throw Ex_Fail(where, "buffer doesn't end with two zeroes after msgid add", id);
    }
    std::printf("add to %d\n", page_number_);
    std::fflush(stdout);
    return false;
}

bool msgid_base::check_msgid(const string& id) {
    load_page(msgid_hash(id, header_.pages()));
    return check_in_buf(id, false);
}

bool msgid_base::add_msgid(const string& id) {
    load_page(msgid_hash(id, header_.pages()));
    return check_in_buf(id, true);
}
