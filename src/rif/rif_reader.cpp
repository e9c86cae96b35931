// Reading a RIF's records into the rif object, one action per record letter.
#include "rif/rif.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/output.h"
#include "port/clock.h"
#include "text/exceptions.h"
#include "text/number.h"

namespace {

// Which records this load has met. The fields of the rif cannot tell, since they may hold values
// from before the call.
struct load_marks {
    bool type = false;
    bool from = false;
    bool to = false;
    bool name = false;
};

using record_action = void (*)(rif& r, const string& text, const addr& self, load_marks& seen);

// The actions capture nothing, so they convert to plain function pointers; all they need comes in
// as arguments.
struct record_row {
    char letter;
    record_action apply;
};

// Letters not listed here (the signature '!' included) are skipped.
const record_row record_table[] = {
    {'+', [](rif& r, const string& t, const addr&, load_marks&) { r.flags = t; }},
    {'C',
     [](rif& r, const string& t, const addr&, load_marks&) {
         long long seconds = 0;
         leading_number_in(t, INT32_MIN, INT32_MAX, seconds);  // out of range: 0
         r.created = static_cast<int32_t>(seconds);
     }},
    {'D', [](rif& r, const string& t, const addr&, load_marks&) { r.description = t; }},
    {'F',
     [](rif& r, const string& t, const addr& self, load_marks& seen) {
         r.from = lower(t) == "myself" ? self : addr(t);
         seen.from = true;
     }},
    {'N',
     [](rif& r, const string& t, const addr&, load_marks& seen) {
         r.name = t;
         seen.name = true;
     }},
    {'P',
     [](rif& r, const string& t, const addr&, load_marks&) {
         string first, rest;
         t.parse(first, rest);
         // Path nodes add up in file order, while the other actions overwrite. Only the first part
         // split off by parse is taken as the address.
         r.relay_path.push_back(addr(first));
     }},
    {'T',
     [](rif& r, const string& t, const addr&, load_marks& seen) {
         r.to = addr(t);
         seen.to = true;
     }},
    {'Y',
     [](rif& r, const string& t, const addr&, load_marks& seen) {
         r.type = rif_type_value(t);
         // Set for an unknown type name too. The type is then RIF_NONE, and load() refuses the RIF
         // instead of taking it for a file.
         seen.type = true;
     }},
};

// A record's text: its data up to the first zero byte, or all of it.
string record_text(const char* data, int size) {
    // The bound matters because a record's data need not contain a zero byte. A record of a letter
    // alone has size 0 and gives an empty text.
    return string(std::string(data, strnlen(data, static_cast<size_t>(size))).c_str());
}

void apply_record(rif& r, char letter, const string& text, const addr& self, load_marks& seen) {
    for (const record_row& row : record_table)
        if (row.letter == letter) row.apply(r, text, self, seen);
}

}  // namespace

// Records are applied as they are read, so an exception can leave the object partly filled.
void rif::load(const string& file, const addr& self) {
    rif_stream stream;
    if (open_rif_stream(stream, file, port::open_mode::read_only) != 0)
        throw Ex_Fail("rif::load", "Can't open file", file);
    // Path records are appended, so nodes from an earlier load would otherwise stay in front.
    relay_path.clear();
    // Stands when the RIF has no 'C' record.
    created = static_cast<int32_t>(port::now());
    flags = "";
    load_marks seen;
    seek_to_tail(stream);
    char buffer[rif_record_buffer_size];
    // get_elem refuses a record that crosses tail_end, so the position meets it exactly. An empty
    // tail skips the loop and fails below as incomplete.
    while (stream.position < stream.tail_end) {
        int length = 0;
        get_elem(buffer, rif_record_buffer_size, length, stream);
        string line;
        // get_elem guarantees a length of at least 1, so buffer[0] is set and the precision is not
        // negative. The precision also bounds data that lacks a zero byte.
        line.print("record %c, len %d, data <%.*s>", buffer[0], length, length - 1, buffer + 1);
        print_debug(line);
        apply_record(*this, buffer[0], record_text(buffer + 1, length - 1), self, seen);
    }
    // Must precede the name check: a RIF without 'Y' counts as a file and therefore needs an 'N',
    // whereas mail does without.
    if (!seen.type) type = RIF_FILE;
    if (!seen.from || !seen.to || (!seen.name && type == RIF_FILE))
        throw Ex_Fail("rif::load", "Incomplete RIF", file);
    if (type == RIF_NONE) throw Ex_Fail("rif::load", "Unknown RIF type", file);
}
