// Making RIFs: the type name table, the tail writer and create_in_dir.
// Reading is in rif_reader.cpp, the path record and cutting the tail off in rif_path.cpp.
#include "rif/rif.h"

#include <cerrno>
#include <climits>
#include <ctime>

#include "core/filer.h"
#include "core/output.h"
#include "fs/copy.h"
#include "port/clock.h"
#include "rif/file_names.h"
#include "text/exceptions.h"

namespace {

struct type_entry {
    const char* name;
    unsigned char code;
};

// Searched in this order; a code is written with its first name.
const type_entry type_table[] = {
    {"File", RIF_FILE}, {"F", RIF_FILE}, {"Mail", RIF_MAIL}, {"M", RIF_MAIL}};

// Tries at placing a file under a fresh name before giving up.
const int placing_attempts = 10;

// Appends a text record, cut to the longest text a reader accepts.
void append_text(rif_stream& stream, char letter, const string& text, int32_t tail) {
    int length = text.length();
    if (length > rif_record_buffer_size - 2) length = rif_record_buffer_size - 2;
    std::string data(text.c_str(), static_cast<size_t>(length));
    add_elem(letter, data.c_str(), length + 1, stream, tail);
}

// Copy and move report a taken target name as the errno EEXIST.
bool target_taken(const Ex_Errno& e) {
    string code;
    code.print("%d", EEXIST);
    return e.extra == code;
}

// Copies or moves file to a new name made from pattern. tempFileName only
// finds a name not in use yet; should another process take it before the
// copy, the copy refuses and a new name is tried.
string place_as(const string& pattern, const string& file, bool move) {
    for (int attempt = 1;; ++attempt) {
        string target = tempFileName(pattern);
        try {
            if (move)
                vask_rename(file, target);
            else
                Do_Copy(file, target);
            return target;
        } catch (const Ex_Errno& e) {
            if (!target_taken(e) || attempt == placing_attempts) throw;
        }
    }
}

}  // namespace

unsigned char rif_type_value(const string& name) {
    string wanted = lower(name);
    for (const type_entry& e : type_table)
        if (wanted == lower(e.name)) return e.code;
    print_error("Unknown RIF type: " + name);
    return RIF_NONE;
}

string rif_type_name(unsigned char type) {
    for (const type_entry& e : type_table)
        if (e.code == type) return e.name;
    if (type != RIF_NONE) print_error("Unknown RIF type value!");
    return "NOP";
}

void write_tail(const rif& r, rif_stream& stream, const addr& self) {
    long long size = 0;
    throw_if_errno(stream.handle.size(size), "write_tail", "Can't get file size");
    if (size > INT32_MAX) throw Ex_Fail("write_tail", "file too large for a RIF", stream.name);
    int32_t tail = static_cast<int32_t>(size);
    stream.position = size;
    putlong(stream, tail);
    string now;
    now.print("%ld", static_cast<long>(port::now()));
    append_text(stream, '!', "I=AM=RIF!", tail);
    if (r.type != RIF_MAIL) append_text(stream, 'N', last_component(r.name), tail);
    append_text(stream, 'F', r.from.to_string(), tail);
    append_text(stream, 'T', r.to.to_string(), tail);
    append_text(stream, 'Y', rif_type_name(r.type), tail);
    if (!r.description.empty()) append_text(stream, 'D', r.description, tail);
    append_text(stream, 'C', now, tail);
    append_text(stream, 'P', self.to_string(), tail);
    if (!r.flags.empty()) append_text(stream, '+', r.flags, tail);
}

void rif::create_in_dir(const string& dir, string& created_path, const string& file, bool move,
                        const addr& self) {
    create_as(dir + "/rif?????.rif", created_path, file, move, self);
}

void rif::create_as(const string& pattern, string& created_path, const string& file, bool move,
                    const addr& self) {
    name = last_component(file);
    string target = place_as(pattern, file, move);
    rif_stream stream;
    if (open_rif_stream(stream, target, port::open_mode::read_write) != 0)
        throw Ex_Fail("rif::create_in_dir", "Can't reopen file", target);
    created_path = target;
    write_tail(*this, stream, self);
}
