// Appending attachment lines to the outbound lists; see outbound.h and, for
// the list names, outbound_names.h.
#include "links/outbound.h"

#include "core/config.h"
#include "core/text_file.h"
#include "links/busy_flag.h"
#include "links/outbound_names.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

// Appends a "^" line naming a file to the list that an outbound layout keeps for an address. Each
// attach function returns quietly when its layout is not configured; otherwise it gets the list's
// name and directories, makes the directories, appends the line, and turns a failure into Ex_Fail.
// Only BinkAttach also holds a busy flag while it writes. attachment_lists goes through the same
// layouts in a table and answers the names without writing.
void make_dirs(const outbound_list& list) {
    for (const string& dir : list.dirs) port::make_dir(dir.c_str());
}

// Creates the list's directories (failures ignored: the open reports them)
// and appends the line; false when the list cannot be written.
bool append_line(const outbound_list& list, const string& file) {
    make_dirs(list);
    FILE* f = port::open_stream(list.name.c_str(), "a");
    if (!f) return false;
    stream_guard guard(f);
    std::fprintf(f, "^%s\n", file.c_str());
    // The error state has to be read while the stream is still open.
    bool write_failed = std::ferror(f) != 0;
    // close comes first in the condition so that it runs even after a failed write. Buffered text
    // may reach the disk only here, so its result decides as well.
    return guard.close() == 0 && !write_failed;
}

void attach_to_flow_list(const char* where, const outbound_list& list, const string& file) {
    if (!append_line(list, file))
        throw Ex_Fail(where, "Can't create ?LO, left unattached", list.name);
}

void attach_to_box(const char* where, const outbound_list& list, const string& file) {
    if (!append_line(list, file))
        throw Ex_Fail(where, "Can't create TOBESENT.$$$: " + list.name, "left unattached " + file);
}

bool bink_configured() { return !cfg.BINKOUTBOUND.empty() && !cfg.BINKOUTBOUNDDEFAULT.empty(); }
bool hpfs_configured() { return !cfg.HPFSOUTBOUND.empty(); }
bool tmail_fat_configured() { return !cfg.TMAILFILEBOXESFAT.empty(); }
bool tmail_hpfs_configured() { return !cfg.TMAILFILEBOXESHPFS.empty(); }

// The list function is called only after configured has answered true.
struct layout {
    bool (*configured)();
    outbound_list (*list)(const addr& to, bool hold);
};

// In the order deliver() serves them.
const layout layouts[] = {{bink_configured, bink_list},
                          {hpfs_configured, hpfs_list},
                          {tmail_fat_configured, tmail_fat_list},
                          {tmail_hpfs_configured, tmail_hpfs_list}};

// The last three characters are replaced, so "12345678.flo" gives "12345678.bsy"; the name must
// end in a three-letter extension.
string busy_flag_name(const string& list_name) {
    return list_name.substr(0, list_name.length() - 3) + "bsy";
}

}  // namespace

void BinkAttach(const string& file, const addr& to, bool hold) {
    if (!bink_configured()) return;
    outbound_list list = bink_list(to, hold);
    // append_line makes the directories too, but the busy flag is named after the list and needs
    // its directory earlier.
    make_dirs(list);
    busy_flag flag(busy_flag_name(list.name));
    // Without the flag nothing is appended, and the caller gets the same message as for a list
    // that can't be written.
    if (!flag.taken()) throw Ex_Fail("BinkAttach", "Can't create ?LO, left unattached", list.name);
    attach_to_flow_list("BinkAttach", list, file);
}

void HPFSAttach(const string& file, const addr& to, bool hold) {
    if (!hpfs_configured()) return;
    attach_to_flow_list("HPFSAttach", hpfs_list(to, hold), file);
}

void TMailAttachFAT(const string& file, const addr& to, bool hold) {
    if (!tmail_fat_configured()) return;
    attach_to_box("TMailAttachFAT", tmail_fat_list(to, hold), file);
}

void TMailAttachHPFS(const string& file, const addr& to, bool hold) {
    if (!tmail_hpfs_configured()) return;
    attach_to_box("TMailAttachHPFS", tmail_hpfs_list(to, hold), file);
}

// The names come in the order of the layouts table; the result is empty when no layout is
// configured.
std::vector<string> attachment_lists(const addr& to, bool hold) {
    std::vector<string> names;
    for (const layout& l : layouts)
        if (l.configured()) names.push_back(l.list(to, hold).name);
    return names;
}
