// The journal of promised attachments; see pending.h.
#include "links/pending.h"

#include "core/home_files.h"
#include "core/journal.h"
#include "core/output.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace pending_attachments {

namespace {

journal* in_use = nullptr;

// A journal that is never opened stands in when none is in use: it records
// nothing.
journal& attachments() {
    static journal closed;
    return in_use ? *in_use : closed;
}

}  // namespace

void use(journal* run_journal) { in_use = run_journal; }

void open(const string& dir) {
    if (in_use) in_use->open(dir + "/" + home_files::attach_journal);
}

int promise(const addr& to, const string& file) {
    return attachments().record_once({to.to_string(), file});
}

std::vector<int> promise_each(const std::vector<std::pair<addr, string>>& wanted) {
    // The lines keep the order of wanted, because zip_list::send matches the returned numbers to
    // its bundles by position.
    std::vector<journal::fields> lines;
    for (const auto& [to, file] : wanted) lines.push_back({to.to_string(), file});
    return attachments().record_all_once(lines);
}

int promised(const addr& to, const string& file) {
    return attachments().find_open({to.to_string(), file});
}

void kept(int number) { attachments().done(number); }

void deliver_left_over(const delivery& deliver_to) {
    const std::vector<journal::fields> left = attachments().carried();
    for (size_t i = 0; i < left.size(); ++i) {
        const journal::fields& line = left[i];
        addr to;
        try {
            if (line.size() != 2) throw Ex_Arg("Attach.Pnd", "Malformed line", line[0]);
            to = addr(line[0]);
        } catch (const Ex_Arg& e) {
            print_exception(e);
            // A carried line's index serves as its promise number. Marking it done keeps a
            // malformed line from coming back.
            attachments().done(static_cast<int>(i));
            continue;
        }
        if (!port::exists(line[1].c_str())) {
            attachments().done(static_cast<int>(i));
            continue;
        }
        print_notice("Attaching " + line[1] + " for " + line[0] + ", left from an earlier run");
        try {
            deliver_to(to, line[1]);
        } catch (const General_Ex& e) {
            // One failed delivery is reported and the loop goes on to the remaining lines; the
            // promise is not marked done here.
            print_exception(e);
        }
    }
}

void settle() { attachments().settle(); }

}  // namespace pending_attachments
