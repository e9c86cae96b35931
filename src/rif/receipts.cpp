// The journal of receipts under way; see receipts.h.
#include "rif/receipts.h"

#include <map>
#include <string>

#include "core/home_files.h"
#include "core/journal.h"
#include "port/files.h"

namespace receipts {

namespace {

journal& under_way() {
    static journal j;
    return j;
}

struct finished_receipt {
    string target;
    int number;  // its line in the journal
};

// RIF name -> receipt, for the receipts an earlier run finished but for
// deleting the RIF. Their lines stay open until the RIF is taken care of.
std::map<std::string, finished_receipt>& finished() {
    static std::map<std::string, finished_receipt> m;
    return m;
}

}  // namespace

void open(const string& dir) {
    under_way().open(dir + "/" + home_files::receive_journal);
    finished().clear();
    const std::vector<journal::fields> left = under_way().carried();
    for (size_t i = 0; i < left.size(); ++i) {
        const journal::fields& line = left[i];
        const int number = static_cast<int>(i);
        if (line.size() == 2 && port::exists(line[0].c_str()) && port::exists(line[1].c_str()))
            finished()[line[0].c_str()] = finished_receipt{line[1], number};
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

void done(int number) { under_way().done(number); }

void settle() { under_way().settle(); }

}  // namespace receipts
