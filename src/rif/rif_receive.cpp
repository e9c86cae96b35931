// Receiving a RIF addressed to this node; see rif_scan.h.
#include "rif/rif_scan.h"

#include <vector>

#include "core/config.h"
#include "core/filer.h"
#include "core/output.h"
#include "fs/copy.h"
#include "fs/desc.h"
#include "fs/ea.h"
#include "port/files.h"
#include "rif/file_names.h"
#include "rif/msg_edit.h"
#include "rif/msg_files.h"
#include "rif/receipts.h"
#include "text/exceptions.h"

namespace {

// The directory of received files, made when missing (a failure shows when
// the file is put there).
string received_files() {
    string dir = received_directory();
    port::make_dir(dir.c_str());
    return dir;
}

// Where a received file lands: its last name component in the directory of
// received files, under a free name when that one is taken. The name comes
// from the network: nothing in it may lead out of that directory or break a
// line.
string file_target(const string& name, const string& file) {
    string last = last_component(name);
    if (!usable_file_name(last))
        throw Ex_Fail("do_one_rif", "Unusable file name in RIF: " + controls_masked(name), file);
    string dir = received_files();
    string target = free_name(dir, last);
    if (target != dir + "/" + last)
        print_info("File " + dir + "/" + last + " exists, " + file + " is received as " + target);
    return target;
}

string mail_target() {
    if (!cfg.VASKMAIL.empty()) return new_msg_name(cfg.VASKMAIL);
    string dir = received_files();
    print_warning("VaskMail directory is undefined, receiving mail to " + dir);
    return tempFileName(dir + "/????????.msg");
}

// Runs a step whose failure is reported without ending the receipt.
template <typename Step>
void reported(Step step) {
    try {
        step();
    } catch (const General_Ex& e) {
        print_exception(e);
    }
}

// "Received as" the target, the name the file was sent under when it had
// to take another, and the nodes it came through.
std::vector<string> history(const string& target, const rif& r) {
    std::vector<string> lines{"Received as " + target};
    if (r.type != RIF_MAIL && base_name(target) != last_component(r.name))
        lines.push_back("Sent as " + last_component(r.name));
    for (const addr& hop : r.relay_path)
        lines.push_back("Via " + hop.to_string() + ", relayed with VASK");
    return lines;
}

string directory_of(const string& name) {
    for (int i = name.length() - 1; i >= 0; --i)
        if (name[i] == '/') return name.substr(0, i);
    return ".";
}

// The carried file, cut back to its content and changed as a received one
// is, under the scratch name `ready` beside the target; the RIF stays as it
// came.
void make_ready(const string& file, const rif& r, const string& target, const string& ready) {
    const bool mail = r.type == RIF_MAIL;
    Do_Copy(file, ready);
    unpack_rif(ready);
    if (mail) msg_drop_file_attach(ready);
    if (mail) reported([&] { msg_clean_bad_flags(ready); });
    reported([&] { set_ea_MVMT_ASCII(ready.c_str(), ".HISTORY", history(target, r)); });
    if (mail) msg_add_via_lines(ready, r.relay_path);
}

void delete_received_rif(const string& file) {
    throw_if_errno(port::remove_file(file.c_str()), "do_one_rif", "Can't delete " + file);
}

// The content ready and renamed to the target, the receipt recorded in
// between. A failure leaves no scratch file and no receipt.
void place_at_target(const string& file, const rif& r, const string& target) {
    const string ready = directory_of(target) + "/" + base_name(file) + ".rcv";
    port::remove_file(ready.c_str());
    int receipt = -1;
    try {
        make_ready(file, r, target, ready);
        receipt = receipts::record(file, target);
        vask_rename(ready, target);
    } catch (const General_Ex&) {
        port::remove_file(ready.c_str());
        receipts::done(receipt);
        throw;
    }
    if (!r.description.empty()) reported([&] { set_desc(target, r.description); });
    delete_received_rif(file);
    receipts::done(receipt);
}

}  // namespace

// The receipt is recorded before the file takes its target name, and the
// RIF deleted after: a run killed in between leaves the record, and the next
// run only deletes the RIF.
// A RIF is counted once it is received: one that fails stays for the next
// run and is counted then.
void do_one_rif(const string& file, const rif& r) {
    string earlier;
    if (receipts::received_before(file, earlier)) {
        delete_received_rif(file);
        print_info("Rif " + file + " was received as " + earlier + " already");
    } else {
        string target = r.type == RIF_MAIL ? mail_target() : file_target(r.name, file);
        place_at_target(file, r, target);
        print_info("Rif " + file + " is received as " + target);
    }
    ++stats.rifs_total;
    ++stats.rifs_for_us;
}
