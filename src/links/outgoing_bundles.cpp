// Packing and sending the RIP bundles; see outgoing_bundles.h.
#include "links/outgoing_bundles.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "core/config.h"
#include "core/filer.h"
#include "core/home_files.h"
#include "core/output.h"
#include "links/deliver.h"
#include "links/pending.h"
#include "links/rip_for_link.h"
#include "port/clock.h"
#include "port/files.h"
#include "port/process.h"
#include "text/exceptions.h"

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

namespace {

// A member name, unique within its bundle, from the list's count.
std::string member_name(unsigned number) {
    char name[16];
    std::snprintf(name, sizeof name, "rip%05u.rip", number % 100000);
    return name;
}

// Bundles are promised before they are packed: a run killed before their
// delivery is made (while a busy mailer keeps it waiting) leaves them to the
// next run, which attaches every promised bundle it finds. A promised bundle
// that was never made is passed over then, and its RIPs are handled again.
std::vector<int> promise_bundles(const std::vector<RipZip>& bundles) {
    std::vector<std::pair<addr, string>> wanted;
    for (const RipZip& bundle : bundles)
        wanted.emplace_back(bundle.address, port::absolute_path(bundle.riz_name.c_str()).c_str());
    return pending_attachments::promise_each(wanted);
}

}  // namespace

RipZip::RipZip(const addr& to)
    : riz_name(tempFileName(home_files::path(home_files::out) + "/riz?????.riz")), address(to) {}

void RipZip::do_zip() const {
    std::vector<std::string> argv;
    for (const string& word : zip_command_words(cfg.ZIPCMD)) argv.push_back(word.c_str());
    argv.push_back(port::native(riz_name.c_str()));
    for (const string& name : ripnames_v) argv.push_back(port::native(name.c_str()));
    int status = port::run_argv(argv);
    if (status != 0 || !port::is_regular_file(riz_name.c_str()))
        throw Ex_Fail("RipZip::do_zip", "can't zip", riz_name);
}

void RipZip::zip_in_process() const {
    port::make_dir(home_files::path(home_files::out).c_str());
    std::string error;
    if (port::write_zip(riz_name.c_str(), members, error) != 0)
        throw Ex_Fail("RipZip::zip", "can't zip", riz_name + ": " + error.c_str());
}

// After a failed pack the bundle is never handed to the mailer: the zip
// program may have left none, or a broken one (which stays in DIR/out).
bool RipZip::zip() {
    bool packed = true;
    try {
        if (members.empty())
            do_zip();
        else
            zip_in_process();
    } catch (const General_Ex& e) {
        print_exception(e);
        print_error("Unable to zip, sending unzipped rips");
        packed = false;
    }
    std::vector<string> names;
    names.swap(ripnames_v);
    std::vector<port::zip_member> held;
    held.swap(members);
    if (packed) return true;
    for (const port::zip_member& member : held) names.push_back(write_out_rip(member.data()));
    for (const string& name : names) {
        print_debug("Sending " + name + " to " + address.to_string());
        deliver(address, name);
    }
    return false;
}

RipZip& zip_list::bundle_for(const addr& to) {
    for (RipZip& bundle : list)
        if (bundle.address == to) return bundle;
    list.emplace_back(to);
    return list.back();
}

void zip_list::add(const string& name, const addr& to) {
    bundle_for(to).ripnames_v.push_back(name);
}

// A link's RIPs held in memory leave as a bundle of their own once they
// reach held_limit, so a pass with many RIPs holds little of them at once.
std::shared_ptr<const port::deflated_text> zip_list::deflated_tail(std::string tail) {
    if (!last_tail_ || last_tail_->text != tail) last_tail_ = port::deflate_text(std::move(tail));
    return last_tail_;
}

void zip_list::add_text(std::string head, std::string tail_text, const addr& to) {
    std::shared_ptr<const port::deflated_text> tail = deflated_tail(std::move(tail_text));
    RipZip& bundle = bundle_for(to);
    bundle.held_bytes += head.size() + tail->text.size();
    bundle.members.push_back(
        port::zip_member{member_name(member_count_++), std::move(head), std::move(tail)});
    if (bundle.held_bytes < held_limit) return;
    RipZip full = std::move(bundle);
    list.erase(list.begin() + (&bundle - list.data()));
    const int promise = promise_bundles({full}).front();
    if (full.zip())
        deliver(full.address, full.riz_name);
    else
        pending_attachments::kept(promise);
}

void zip_list::send() {
    bool failed = false;
    for (const int promise : promise_bundles(list)) {
        RipZip bundle = list.front();
        list.erase(list.begin());
        bool packed = false;
        try {
            packed = bundle.zip();
        } catch (const General_Ex& e) {
            print_exception(e);
            failed = true;
        }
        if (packed)
            deliver(bundle.address, bundle.riz_name);
        else
            pending_attachments::kept(promise);
    }
    if (failed) throw Ex_Fail("zip_list::send()", "error in zip", "");
}

// A bundle is written under "<name>.tmp" and renamed when whole.
void remove_unfinished_bundles() { remove_matching(home_files::path(home_files::out), "riz*.tmp"); }
