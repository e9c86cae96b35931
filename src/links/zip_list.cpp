// Packing and sending the RIP bundles; see zip_list.h.
#include "links/zip_list.h"

#include <string>

#include "core/config.h"
#include "text/exceptions.h"
#include "core/filer.h"
#include "core/output.h"
#include "links/deliver.h"
#include "port/files.h"
#include "port/process.h"

// Gathers file names per address in add(), then send() takes the bundles off one by one and has
// zip() pack them. A packed bundle is delivered by send(); after a failed pack zip() has already
// delivered the RIP files itself. Packing errors end in zip(), errors of that fallback in send(),
// which goes on with the other bundles and throws at the end.
std::vector<string> zip_command_words(const string& command) {
    std::vector<string> words;
    string rest = command, word;
    rest.strip_ws();
    while (!rest.empty()) {
        rest.parse(word, rest);
        words.push_back(word);
    }
    return words;
}

RipZip::RipZip(const addr& to)
    : riz_name(tempFileName(cfg.DIR + "/out/riz?????.riz")), address(to) {}

void RipZip::do_zip() const {
    std::vector<std::string> argv;
    for (const string& word : zip_command_words(cfg.ZIPCMD)) argv.push_back(word.c_str());
    argv.push_back(port::native(riz_name.c_str()));
    for (const string& name : ripnames_v) argv.push_back(port::native(name.c_str()));
    int status = port::run_argv(argv);
    // Status 0 alone is not enough: the bundle must also exist as a regular file, since it is what
    // gets delivered.
    if (status != 0 || !port::is_regular_file(riz_name.c_str()))
        throw Ex_Fail("RipZip::do_zip", "can't zip", riz_name);
}

// After a failed pack the bundle is never handed to the mailer: the zip
// program may have left none, or a broken one (which stays in DIR/out).
bool RipZip::zip() {
    bool packed = true;
    try {
        do_zip();
    } catch (const General_Ex& e) {
        print_exception(e);
        print_error("Unable to zip, sending unzipped rips");
        packed = false;
    }
    std::vector<string> names;
    // Emptied before the deliveries, so the list is empty even when one of them throws.
    names.swap(ripnames_v);
    if (packed) return true;
    for (const string& name : names) {
        print_debug("Sending " + name + " to " + address.to_string());
        deliver(address, name);
    }
    return false;
}

void zip_list::add(const string& name, const addr& to) {
    for (RipZip& bundle : list) {
        // Names added for A, B and A again give two bundles, the first with two files.
        if (bundle.address != to) continue;
        bundle.ripnames_v.push_back(name);
        return;
    }
    list.emplace_back(to);
    list.back().ripnames_v.push_back(name);
}

void zip_list::send() {
    bool failed = false;
    while (!list.empty()) {
        // Copied and removed before any work, so a bundle whose handling throws is not met again
        // in the list.
        RipZip bundle = list.front();
        list.erase(list.begin());
        bool packed = false;
        try {
            packed = bundle.zip();
        } catch (const General_Ex& e) {
            print_exception(e);
            failed = true;
        }
        // Outside the try block: an exception here leaves send() with the later bundles still in
        // the list.
        if (packed) deliver(bundle.address, bundle.riz_name);
    }
    if (failed) throw Ex_Fail("zip_list::send()", "error in zip", "");
}
