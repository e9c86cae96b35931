// Receiving a RIF addressed to this node; see rif_scan.h.
#include <vector>

#include "core/config.h"
#include "text/exceptions.h"
#include "core/filer.h"
#include "core/output.h"
#include "fs/copy.h"
#include "fs/desc.h"
#include "fs/ea.h"
#include "port/files.h"
#include "rif/msg_edit.h"
#include "rif/msg_files.h"
#include "rif/receipts.h"
#include "rif/rif_scan.h"

namespace {

// The longest name one directory entry holds.
const int longest_name = 255;

// INBOUND may be left empty; received files then go to the home directory
// rather than to the root of the file system.
string receiving_directory() { return cfg.INBOUND.empty() ? cfg.DIR : cfg.INBOUND; }

// The text after the last '\', '/' or ':' of a name from the network.
string last_component(const string& name) {
    int start = 0;
    for (int i = 0; i < name.length(); ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') start = i + 1;
    return name.substr(start, 0);
}

// The received file's name in the receiving directory. The name comes from
// the network: nothing in it may lead out of that directory or break a line.
string file_target(const string& name, const string& file) {
    string last = last_component(name);
    if (last.empty() || last == "." || last == ".." || last.length() > longest_name ||
        holds_control(last))
        throw Ex_Fail("do_one_rif", "Unusable file name in RIF: " + controls_masked(name), file);
    return receiving_directory() + "/" + last;
}

string mail_target() {
    if (!cfg.VASKMAIL.empty()) return new_msg_name(cfg.VASKMAIL);
    print_warning("VaskMail directory is undefined, receiving mail to " + receiving_directory());
    return tempFileName(receiving_directory() + "/????????.msg");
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

std::vector<string> history(const string& target, const rif& r) {
    std::vector<string> lines{"Received as " + target};
    for (const addr& hop : r.relay_path)
        lines.push_back("Via " + hop.to_string() + ", relayed with VASK");
    return lines;
}

}  // namespace

namespace {

string directory_of(const string& name) {
    for (int i = name.length() - 1; i >= 0; --i)
        if (name[i] == '/') return name.substr(0, i);
    return ".";
}

// The carried file, cut back to its content and changed as a received one
// is, under a scratch name beside the target; the RIF stays as it came.
string ready_for_target(const string& file, const rif& r, const string& target, bool mail) {
    const string ready = directory_of(target) + "/" + base_name(file) + ".rcv";
    port::remove_file(ready.c_str());
    Do_Copy(file, ready);
    unpack_rif(ready);
    if (mail) msg_drop_file_attach(ready);
    if (mail) reported([&] { msg_clean_bad_flags(ready); });
    reported([&] { set_ea_MVMT_ASCII(ready.c_str(), ".HISTORY", history(target, r)); });
    if (mail) msg_add_via_lines(ready, r.relay_path);
    return ready;
}

void delete_rif(const string& file) {
    throw_if_errno(port::remove_file(file.c_str()), "do_one_rif", "Can't delete " + file);
}

}  // namespace

// The receipt is recorded before the file takes its target name, and the
// RIF deleted after: a run killed in between leaves the record, and the next
// run only deletes the RIF.
void do_one_rif(const string& file, const rif& r) {
    ++stats.rifs_total;
    ++stats.rifs_for_us;
    string earlier;
    if (receipts::received_before(file, earlier)) {
        delete_rif(file);
        print_info("Rif " + file + " was received as " + earlier + " already");
        return;
    }
    bool mail = r.type == RIF_MAIL;
    string target = mail ? mail_target() : file_target(r.name, file);
    if (port::exists(target.c_str()))
        throw Ex_Fail("do_one_rif", "File " + target + " exist, delaying RIF processing", file);
    const string ready = ready_for_target(file, r, target, mail);
    int receipt = receipts::record(file, target);
    vask_rename(ready, target);
    if (!r.description.empty()) reported([&] { set_desc(target, r.description); });
    delete_rif(file);
    receipts::done(receipt);
    print_info("Rif " + file + " is received as " + target);
}
