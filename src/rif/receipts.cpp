// The journal of receipts under way; see receipts.h.
#include "rif/receipts.h"

#include <map>
#include <string>

#include "core/home_files.h"
#include "core/journal.h"
#include "port/files.h"

namespace receipts {

namespace {

// Not owned: use() only stores the pointer, so the book must live until use() is given another
// book or null.
book* in_use = nullptr;

// A book whose journal is never opened stands in when none is in use.
book& current() {
    static book closed;
    return in_use ? *in_use : closed;
}

journal& under_way() { return current().under_way; }

std::map<std::string, book::finished_receipt>& finished() { return current().finished; }

}  // namespace

void use(book* run_book) { in_use = run_book; }

void open(const string& dir) {
    if (!in_use) return;
    under_way().open(dir + "/" + home_files::receive_journal);
    finished().clear();
    const std::vector<journal::fields> left = under_way().carried();
    for (size_t i = 0; i < left.size(); ++i) {
        const journal::fields& line = left[i];
        // The position among the carried lines doubles as the number by which done() closes the
        // line.
        const int number = static_cast<int>(i);
        // Both files must exist: without the target the rename never took effect, and without the
        // RIF nothing is left to delete. Such a line is closed, and a RIF still there is received
        // afresh.
        if (line.size() == 2 && port::exists(line[0].c_str()) && port::exists(line[1].c_str()))
            finished()[line[0].c_str()] = book::finished_receipt{line[1], number};
        else
            under_way().done(number);
    }
}

bool received_before(const string& file, string& target) {
    auto found = finished().find(file.c_str());
    if (found == finished().end()) return false;
    target = found->second.target;
    under_way().done(found->second.number);
    return true;
}

int record(const string& file, const string& target) { return under_way().record({file, target}); }

// The number may be -1, as when place_at_target fails before its receipt is recorded; it is passed
// on unchecked.
void done(int number) { under_way().done(number); }

void settle() { under_way().settle(); }

}  // namespace receipts
