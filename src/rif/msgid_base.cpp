// Opening, checking, closing and rebuilding the message-ID base; see
// msgid_base.h.
#include "rif/msgid_base.h"

#include <cerrno>
#include <cstring>

#include "core/output.h"
#include "port/files.h"
#include "port/process_id.h"
#include "text/exceptions.h"
#include "text/little_endian.h"

namespace {

bool sizes_valid(long long page_size, long long pages) {
    return page_size >= msgid_layout::min_page_size && pages >= 1;
}

string size_text(int page_size, int pages) {
    string s;
    s.print("page size %d, %d pages", page_size, pages);
    return s;
}

}  // namespace

msgid_base::msgid_base(const string& file, int page_size, int pages) {
    open_or_rebuild(file, page_size, pages);
}

msgid_base::~msgid_base() {
    try {
        close();
    } catch (const General_Ex& e) {
        print_exception(e);
    }
}

void msgid_base::open_or_rebuild(const string& file, int page_size, int pages) {
    close();
    name_ = file;
    if (page_size >= 1 && page_size < 128) page_size = msgid_layout::min_page_size;
    try {
        open();
        if ((page_size != -1 && page_size != header_.page_size()) ||
            (pages != -1 && pages != header_.pages()))
            throw Ex_Arg("msgid_base::msgid_base", "PageFile will be rebuilt", name_);
    } catch (const General_Ex& e) {
        print_exception(e);
        drop();
        set_aside();
        if (page_size == -1) page_size = msgid_layout::default_page_size;
        if (pages == -1) pages = msgid_layout::default_pages;
        rebuild(page_size, pages);
        open();
    }
}

// A base that is there but cannot be used is kept once, as <name>.Bad (an
// older one is replaced), and makes room for a new one. A missing base
// leaves nothing to keep.
void msgid_base::set_aside() {
    const char* where = "msgid_base::set_aside";
    if (!port::exists(name_.c_str())) return;
    const string bad = name_ + ".Bad";
    throw_if_errno(port::remove_tree(bad.c_str()), where, "Can't remove " + bad);
    throw_if_errno(port::rename_noreplace(name_.c_str(), bad.c_str()), where,
                   "Can't rename " + name_ + " to " + bad);
    print_warning("The unusable message-ID base " + name_ + " is kept as " + bad +
                  ", a new one is built");
}

void msgid_base::open() {
    close();
    if (file_.open(name_.c_str(), port::open_mode::read_write) != 0)
        throw Ex_Fail("msgid_base::open", "Can't open", name_);
    open_ = true;
    try {
        header_.read(file_, name_);
        check_header();
    } catch (const General_Ex&) {
        drop();
        throw;
    }
    page_.assign(static_cast<size_t>(header_.page_size()), 0);
}

// The file holds exactly its header and its pages: a page size or count
// that does not match its length was not written by this base, and would
// make page accesses miss their pages or read past the end.
void msgid_base::check_header() {
    if (!header_.signature_ok()) throw Ex_Fail("msgid_base::open", "Wrong file signature", name_);
    long long size = 0;
    long long page_size = header_.page_size(), pages = header_.pages();
    if (!sizes_valid(page_size, pages) || file_.size(size) != 0 ||
        size != static_cast<long long>(msgid_layout::header_size) + page_size * pages)
        throw Ex_Fail("msgid_base::open", "Wrong page size or page count", name_);
}

void msgid_base::close() {
    if (open_ && changed_) {
        try {
            write_page(page_number_);
        } catch (const General_Ex&) {
            drop();
            throw;
        }
    }
    bool was_open = open_;
    int err = file_.close();
    drop();
    if (was_open && err) throw Ex_Fail("msgid_base::close", "I/O error", name_);
}

void msgid_base::drop() {
    file_.close();
    open_ = false;
    changed_ = false;
    page_number_ = -1;
    page_.clear();
    page_.shrink_to_fit();
}

// Beside the base, so that the final rename stays within one file system.
string msgid_base::temporary_name() const {
    const char* text = name_.c_str();
    const char* slash = std::strrchr(text, '/');
    const char* backslash = std::strrchr(text, '\\');
    const char* end = slash > backslash ? slash : backslash;
    string dir = end ? name_.substr(0, static_cast<int>(end - text) + 1) : string();
    string name;
    name.print("build%3.3ld.$$$", port::process_id() % 999);
    return dir + name;
}

void msgid_base::clear_pages(port::file_handle& file) const {
    const unsigned char end_mark[2] = {0, 0};
    for (int p = 0; p < header_.pages(); ++p)
        if (file.write_at(read_page(p), end_mark, sizeof end_mark) != 0)
            throw Ex_Fail("msgid_base::rebuild", "Can't clear", name_);
}

void msgid_base::rebuild(int& page_size, int& pages) {
    const char* where = "msgid_base::rebuild";
    if (open_) throw Ex_Arg(where, "Rebuild of existing dupebase is not written yet", name_);
    if (!sizes_valid(page_size, pages))
        throw Ex_Arg(where, "Invalid page size or page count", size_text(page_size, pages));
    string temp = temporary_name();
    port::file_handle f;
    create_temporary(f, temp);
    try {
        long long length = static_cast<long long>(msgid_layout::header_size) +
                           static_cast<long long>(page_size) * pages;
        throw_if_errno(f.truncate(length), where, "DosOpen error");
        header_ = header::make(page_size, pages);
        header_.write(f, temp);
        clear_pages(f);
        throw_if_errno(f.close(), where, "DosClose error");
        throw_if_errno(port::rename_noreplace(temp.c_str(), name_.c_str()), where,
                       "Can't rename " + temp + " to " + name_);
    } catch (const General_Ex&) {
        f.close();
        port::remove_file(temp.c_str());
        throw;
    }
}

// A file of the temporary name is one an earlier run left behind: the run
// lock keeps any other instance from building now. It is removed once.
void msgid_base::create_temporary(port::file_handle& f, const string& temp) const {
    int err = f.open(temp.c_str(), port::open_mode::create_new);
    if (err == EEXIST && port::remove_file(temp.c_str()) == 0)
        err = f.open(temp.c_str(), port::open_mode::create_new);
    throw_if_errno(err, "msgid_base::rebuild", "DosOpen error");
}
