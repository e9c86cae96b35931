// The check of a node's files; see node_check.h.
#include "app/node_check.h"

#include <functional>
#include <optional>
#include <string>

#include "addr/addr.h"
#include "app/config_reader.h"
#include "app/directory_roles.h"
#include "core/config.h"
#include "core/filer.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/run_state.h"
#include "core/text_file.h"
#include "links/links.h"
#include "port/files.h"
#include "routing/approve.h"
#include "store/announce.h"
#include "store/base.h"

namespace {

// A directory the configuration names. Those vask makes when needed may be
// missing while their parent can take them.
struct named_dir {
    const char* keyword;
    string dir;
    bool made_when_needed;
};

// Built from cfg on each call, so it must run after the configuration is read. The last three rows
// join only when the setting that puts them to use is present: ROUTEFILEPATH, for one, matters
// only with a ROUTEFILENAME.
std::vector<named_dir> named_dirs() {
    std::vector<named_dir> dirs = {{"DIR", cfg.DIR, false},
                                   {"INBOUND", cfg.INBOUND, false},
                                   {"VASKMAIL", cfg.VASKMAIL, false},
                                   {"PACKVASKMAIL", cfg.PACKVASKMAIL, false},
                                   {"RECEIVED", received_directory(), true},
                                   {"HPFSOUTBOUND", cfg.HPFSOUTBOUND, true},
                                   {"TMAILFILEBOXESFAT", cfg.TMAILFILEBOXESFAT, true},
                                   {"TMAILFILEBOXESHPFS", cfg.TMAILFILEBOXESHPFS, true}};
    if (!cfg.ROUTEFILENAME.empty()) dirs.push_back({"ROUTEFILEPATH", cfg.ROUTEFILEPATH, false});
    if (!cfg.BINKOUTBOUNDDEFAULT.empty()) dirs.push_back({"BINKOUTBOUND", cfg.BINKOUTBOUND, true});
    if (cfg.MAP_set) dirs.push_back({"MAP", cfg.MAP, true});
    return dirs;
}

// Problems about a setting name the configuration line that made it.
struct at_setting {
    // The place stays empty when no line set the keyword, as with a default; there is then no line
    // to name. The object has to be alive while the problem is printed, so it is declared before
    // the checks.
    explicit at_setting(const char* keyword) {
        int line = config_line_of(keyword);
        if (line > 0) place.emplace(config_file_read(), line);
    }
    std::optional<output_place> place;
};

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives
// ".", the current directory.
string parent_of(const string& dir) {
    const std::string text = dir.c_str();
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : text.substr(0, slash).c_str();
}

// The tests go from best to worst, and at most one warning comes out per directory. A missing
// directory that is made when needed passes if its parent exists and can be written, so only one
// missing level is accepted.
void check_directory(const named_dir& d) {
    // Unset is not a problem here.
    if (d.dir.empty()) return;
    at_setting at(d.keyword);
    const string what = string(d.keyword) + " directory " + d.dir;
    if (port::is_directory(d.dir.c_str())) {
        if (!port::can_write_in(d.dir.c_str())) print_warning(what + " cannot be written");
    } else if (port::exists(d.dir.c_str())) {
        print_warning(what + " is not a directory");
    } else if (!d.made_when_needed) {
        print_warning(what + " does not exist");
    } else if (!port::is_directory(parent_of(d.dir).c_str()) ||
               !port::can_write_in(parent_of(d.dir).c_str())) {
        print_warning(what + " does not exist and cannot be made");
    }
}

// Uses the same test that ends a normal run at its start, but turns the exception into a report so
// that the remaining checks still take place.
void check_received_place() {
    try {
        check_received_directory();
    } catch (const General_Ex& e) {
        at_setting at("RECEIVED");
        print_exception(e);
    }
}

bool is_own_address(const addr& a) {
    for (const addr& own : own_addresses)
        if (own == a) return true;
    return false;
}

// Calls handle with each meaningful line of the file, its problems placed
// in the line; an exception from handle is reported and the next line
// follows. False when the file cannot be opened.
bool check_lines(const string& name, line_trim trim,
                 const std::function<void(const string&)>& handle) {
    FILE* f = port::open_stream(name.c_str(), "r");
    if (!f) return false;
    // Closes the stream on every way out of the function.
    stream_guard guard(f);
    meaningful_lines lines(f, trim);
    string line;
    while (lines.next(line)) {
        // Made anew for each line, so that warnings printed by handle, and not only exceptions,
        // carry the right line number.
        output_place at(name, lines.number());
        try {
            // Inside the try, before handle: a refused line is reported like any other problem and
            // never reaches handle.
            refuse_cut_line(lines, line);
            handle(line);
        } catch (General_Ex& e) {
            // The exception is given its file and line before it is printed, which is why it is
            // caught by non-const reference.
            locate(e, name, lines.number());
            print_exception(e);
        }
    }
    return true;
}

// links.cfg is read first, so the lines of links.dat are added to a set that already holds the
// configured links.
void check_links(links& set) {
    const string cfg_name = home_files::path(home_files::links_cfg);
    bool read = check_lines(cfg_name, line_trim::leading, [&](const string& line) {
        set.add_user(line);
        // The record add_user has just appended. If add_user throws, check_lines catches it and
        // this test is skipped for the line. The reference is used only within this call, as a
        // later add_user may move the records.
        const vask::link& l = set.records.back();
        if (!is_own_address(l.our_address))
            print_warning("Own address " + l.our_address.to_string() + " towards " +
                          l.address.to_string() + " is not one of this node's addresses");
    });
    if (!read) print_error("Can't open " + cfg_name + ": a run stops without it");
    const string dat_name = home_files::path(home_files::links_dat);
    // Asked before opening, to tell a node that has not run yet, which is only information, from a
    // file that exists and cannot be opened, which is an error.
    if (!port::exists(dat_name.c_str())) {
        print_info(dat_name + " does not exist yet: the next run makes it");
        return;
    }
    if (!check_lines(dat_name, line_trim::leading, [&](const string& line) { set.add_base(line); }))
        print_error("Can't open " + dat_name);
}

// Each file of dir matching mask, line by line.
void check_files(const string& mask, line_trim trim,
                 const std::function<void(const string&)>& handle) {
    for (filer files(cfg.DIR, mask); files.valid(); files.next()) {
        const string name = home_files::path(files.name());
        if (!check_lines(name, trim, handle)) print_error("Can't open " + name);
    }
}

// The base is filled only to provoke the complaints of its parser and is then dropped. When the
// file cannot be opened, the remains beside it decide the message.
void check_route_base() {
    const string name = home_files::path(home_files::route_base);
    base routes;
    if (check_lines(name, line_trim::leading, [&](const string& line) { routes.add(line); }))
        return;
    // ".Tmp" is looked for before ".Old": if both exist, the next run is said to read the former
    // and nothing is said of the latter.
    if (port::exists((name + ".Tmp").c_str()))
        print_info(name + " is missing: the next run reads " + name + ".Tmp");
    else if (port::exists((name + ".Old").c_str()))
        print_warning(name + " is missing: the next run starts an empty base and keeps " + name +
                      ".Old as " + name + ".S0");
    else
        print_info("No route base yet: the next run starts one");
}

void report_words_not_carried_out(const std::vector<string>& words) {
    for (const string& word : words)
        if (lower(word) != "check") print_notice("Word " + word + " ignored: check runs alone");
}

}  // namespace

int check_node(const std::vector<string>& words) {
    console_shows_all all;
    print_notice("Checking " + config_file_read() + " and the node's files in " + cfg.DIR);
    report_words_not_carried_out(words);
    for (const named_dir& d : named_dirs()) check_directory(d);
    check_received_place();
    links set;
    check_links(set);
    // The parsed advertisement is thrown away; only an exception or a warning from the parser
    // matters here.
    check_files("*.ad", line_trim::both, [](const string& line) { advertisement_of_line(line); });
    // One object takes the lines of all the approval files, so they are loaded together and not
    // file by file.
    approve approvals;
    check_files("*.ap", line_trim::both, [&](const string& line) { approvals.load_line(line); });
    check_route_base();
    // Read after the last check and before the summary is printed. The count covers the whole
    // process, so problems met while reading the configuration are in it.
    const int problems = problems_reported();
    string summary;
    summary.print("Check: %d problem%s found", problems, problems == 1 ? "" : "s");
    print_notice(problems == 0 ? string("Check: no problems found") : summary);
    return problems == 0 ? 0 : exit_command_failed;
}
