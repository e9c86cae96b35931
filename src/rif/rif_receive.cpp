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

void do_one_rif(const string& file, const rif& r) {
    ++stats.rifs_total;
    ++stats.rifs_for_us;
    bool mail = r.type == RIF_MAIL;
    string target = mail ? mail_target() : file_target(r.name, file);
    if (port::exists(target.c_str()))
        throw Ex_Fail("do_one_rif", "File " + target + " exist, delaying RIF processing", file);
    unpack_rif(file);
    if (mail) msg_drop_file_attach(file);
    if (mail) reported([&] { msg_clean_bad_flags(file); });
    reported([&] { set_ea_MVMT_ASCII(file.c_str(), ".HISTORY", history(target, r)); });
    if (mail) msg_add_via_lines(file, r.relay_path);
    vask_rename(file, target);
    if (!r.description.empty()) reported([&] { set_desc(target, r.description); });
    print_info("Rif " + file + " is received as " + target);
}
