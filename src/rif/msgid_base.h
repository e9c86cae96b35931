// The message-ID base "msgid.dat": a fixed-size file of hashed pages that
// remembers message identifiers, so that a message seen before can be
// recognised as a duplicate. When a page is full its oldest identifiers fall
// off its end; the file never grows.
//
// Layout (integers signed 32-bit, least significant byte first):
//   offset                 size        content
//   0                      512         header
//   512 + p * page size    page size   page p, for p = 0 .. pages - 1
// Header:
//   0    10   "<_MSGID_>" and one zero byte
//   10    6   zero
//   16    4   page size in bytes
//   20    4   number of pages
//   24  488   zero
// Page: identifiers of at most 128 characters, each followed by a zero byte,
// newest first, ended by an empty identifier (so by two zero bytes). Bytes
// after that end mark are never interpreted.
//
// Its code: msgid_base.cpp (opening, building), msgid_header.cpp (the
// header), msgid_pages.cpp (pages, hashing, lookups).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "port/file_handle.h"
#include "text/string.h"

namespace msgid_layout {
constexpr size_t header_size = 512;
constexpr size_t signature_size = 10;  // "<_MSGID_>" and its zero byte
constexpr size_t page_size_offset = 16;
constexpr size_t pages_offset = 20;
constexpr int default_page_size = 512;
constexpr int default_pages = 207;
constexpr int max_id_length = 128;
// The smallest page that holds the longest identifier, its zero byte and
// the end mark.
constexpr int min_page_size = 130;
}  // namespace msgid_layout

// The page of an identifier: a hash of its bytes (terminating zero
// included) folded into 0 .. pages - 1. Ex_Arg when pages is below 1.
int msgid_hash(const string& id, int pages);

class msgid_base {
public:
    // The 512-byte file header, read and written whole at offset 0.
    struct header {
        std::array<unsigned char, msgid_layout::header_size> bytes{};

        // The signature and the two sizes, every other byte zero.
        static header make(int page_size, int pages);
        bool signature_ok() const;
        int page_size() const;
        int pages() const;
        // Ex_Fail ("header::read", "read error", name) when fewer than 512
        // bytes arrive or the read fails.
        void read(port::file_handle& file, const string& name);
        // Ex_Fail ("header::write", "write error", name).
        void write(port::file_handle& file, const string& name) const;
    };

    // A closed base without a file.
    msgid_base() = default;
    // open_or_rebuild(file, page_size, pages).
    msgid_base(const string& file, int page_size, int pages);
    // Closes; an error of closing is written as an error line.
    ~msgid_base();
    msgid_base(const msgid_base&) = delete;
    msgid_base& operator=(const msgid_base&) = delete;

    // Opens the base `file`. A size of -1 means "as stored in the file"; a
    // page size of 1..127 is raised to 130. When the open fails, or a given
    // size differs from the file's, the error is written with
    // print_exception, a base that is there (file, directory or anything
    // else) is kept as "<file>.Bad" (replacing an older one) with a warning
    // line, and a new base is built (missing sizes 512 and 207) and opened;
    // errors of that second attempt are thrown. A missing base gives only
    // the error line of the failed open.
    void open_or_rebuild(const string& file, int page_size, int pages);

    // (Re)opens the file and checks its header. Ex_Fail ("msgid_base::open"):
    // "Can't open", "Wrong file signature", "Wrong page size or page count"
    // (below 130 bytes, no pages, or a file length other than the header's
    // and the pages'); the errors of header::read. The base is closed after
    // any failure.
    void open();
    // Writes a changed page back and closes the file; frees the page
    // buffer. Ex_Fail ("msgid_base::close", "I/O error") when closing fails.
    void close();
    bool is_open() const { return open_; }

    // Creates a new empty base under the base's name through a temporary
    // file "build<nnn>.$$$" (nnn: process id modulo 999) in the same
    // directory, created exclusively (a file of that name left by an earlier
    // run is removed first) and renamed without replacing. Ex_Arg when the
    // base is open or a size is invalid; Ex_Errno "DosOpen error", "DosClose
    // error", "Can't rename <temp> to <file>"; Ex_Fail "Can't clear" and the
    // errors of header::write. No temporary file is left after a failure.
    void rebuild(int& page_size, int& pages);

    // Byte offset of page p; Ex_Errno ("invalid page number", extra p) when p
    // is outside 0 .. pages - 1.
    long long read_page(int p) const;
    // Makes page p the buffered one, writing a changed buffered page first.
    void load_page(int p);
    void write_page(int p);
    // Whether id is on the buffered page; with add, a missing id is put in
    // front (cut to 128 characters), the line "add to <page>" goes to the
    // standard output and the oldest identifiers that no longer fit fall
    // off. Ex_Errno for a page without its end mark.
    bool check_in_buf(const string& id, bool add);

    bool check_msgid(const string& id);
    // Adds id; true when it was there already.
    bool add_msgid(const string& id);

    const header& file_header() const { return header_; }

private:
    // Closes the file without writing anything back and forgets the page.
    void drop();
    void set_aside();
    void check_header();
    void create_temporary(port::file_handle& f, const string& temp) const;
    string temporary_name() const;
    void clear_pages(port::file_handle& file) const;
    void insert_front(const char* id, size_t length);

    port::file_handle file_;
    string name_;
    bool open_ = false;
    std::vector<unsigned char> page_;
    int page_number_ = -1;
    bool changed_ = false;
    header header_;
};
