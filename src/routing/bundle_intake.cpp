// RIP bundle intake: each "*.riz" of a directory is unpacked into a private
// directory "unpack.tmp" beside it, in-process or (with UNZIPCMD set) by
// that program. Once whole, the unpacking is marked done there and the
// bundle deleted; then its plain-file members move into the bundle's own
// directory under free names (never replacing a file waiting there, nor
// taking the name of a handled RIP whose deletion may be under way), so they
// keep the origin of the bundle, and the RIPs of the directory are processed
// at once. A run stopped after the bundle went finishes the moving first
// thing in the next one, so no member is lost and none arrives twice.
#include "routing/rip_intake.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "core/config.h"
#include "core/filer.h"
#include "core/home_files.h"
#include "core/output.h"
#include "core/run_state.h"
#include "port/dir.h"
#include "port/files.h"
#include "port/process.h"
#include "port/wildcard.h"
#include "port/zip_archive.h"
#include "text/exceptions.h"

namespace {

// Beside the bundles. Only this process works in it, under the lock; what
// an interrupted run left there is finished (when marked whole) or thrown
// away.
string unpack_dir_in(const string& dir) { return home_files::unpack_directory_in(dir); }

// In the unpack directory once the bundle's members are all there.
const char* const whole_mark = "unpacked.!!!";

// unzip's status for an archive without a member matching the pattern.
const int unzip_no_match = 11;

// The members taken from a bundle: RIPs and RIFs.
const char* const member_pattern = "ri*.ri?";

// unzip takes its archive argument as a pattern: a name holding one of these
// could open other bundles than the one in hand.
bool names_a_pattern(const string& name) { return std::strpbrk(name.c_str(), "*?[") != nullptr; }

// A free name of the same kind in dir: the member's first three letters,
// five digits and its extension ("rip?????.rip", "rif?????.rim").
string free_name_like(const string& dir, const string& name) {
    string base = name, extension;
    int dot = -1;
    for (int i = 0; i < name.length(); ++i)
        if (name.c_str()[i] == '.') dot = i;
    if (dot >= 0) {
        base = name.substr(0, dot);
        extension = name.substr(dot, 0);
    }
    return tempFileName(dir + "/" + base.substr(0, 3) + "?????" + extension);
}

// Whether a name of dir is held by the intake although its file may be gone:
// a handled RIP stays handled until its deletion has been waited for.
using name_held = std::function<bool(const string& path)>;

// Moves one unpacked member into dir: under its own name when that is free,
// otherwise under a new name of its kind. A name the intake still holds is
// not free, or the member would be passed over as handled.
void move_member(const string& dir, const string& name, const name_held& held) {
    string from = unpack_dir_in(dir) + "/" + name;
    string to = dir + "/" + name;
    for (int attempt = 0; attempt < 10; ++attempt) {
        int err = held(to) ? EEXIST : port::rename_noreplace(from.c_str(), to.c_str());
        if (err == 0) {
            if (to != dir + "/" + name)
                print_info("Unpacked " + name + " as " + to + ", its name was taken");
            return;
        }
        if (err != EEXIST) throw_if_errno(err, "take_bundles", "Can't move unpacked " + from);
        to = free_name_like(dir, name);
    }
    throw Ex_Fail("take_bundles", "No free name for unpacked file", from);
}

// Links, directories and the like that a bundle held are never used.
void drop_other_members(const string& dir, const string& bundle) {
    std::vector<std::string> others;
    port::list_other_entries(unpack_dir_in(dir).c_str(), others);
    for (const std::string& name : others)
        print_warning("Bundle " + bundle + " held " + name.c_str() +
                      ", which is no plain file: removed");
}

void move_members(const string& dir, const string& bundle, const name_held& held) {
    drop_other_members(dir, bundle);
    std::vector<std::string> names;
    throw_if_errno(port::list_regular_files(unpack_dir_in(dir).c_str(), names), "take_bundles",
                   "Can't read " + unpack_dir_in(dir));
    for (const std::string& name : names) {
        if (name.find('\\') != std::string::npos) continue;  // never a name of ours
        if (name == whole_mark) continue;
        move_member(dir, name.c_str(), held);
    }
    port::remove_tree(unpack_dir_in(dir).c_str());
}

enum class unpacked { members, nothing, failed };

unpacked unpack_by_command(const string& bundle, const string& place) {
    // The bundle's name comes from the network and the member pattern must
    // reach unzip unexpanded: both are quoted for the shell.
    string command = cfg.UNZIPCMD + " " +
                     port::shell_quote(port::absolute_path(bundle.c_str())).c_str() + " " +
                     port::shell_quote(member_pattern).c_str();
    print_debug("Executing " + command);
    int status = port::run_shell_in(place.c_str(), command.c_str());
    if (status == 0) return unpacked::members;
    if (status == unzip_no_match) return unpacked::nothing;
    print_error("Error executing " + command);
    return unpacked::failed;
}

// The text after the last '/' or '\' of a member's stored name.
std::string member_base(const std::string& stored) {
    size_t slash = stored.find_last_of("/\\");
    return slash == std::string::npos ? stored : stored.substr(slash + 1);
}

// A stored name that would lead out of the directory, were its directory
// parts kept: an absolute one or one holding a ".." part.
bool leads_out(const std::string& stored) {
    if (stored.empty() || stored[0] == '/' || stored[0] == '\\' ||
        (stored.size() > 1 && stored[1] == ':'))
        return true;
    std::string part;
    for (char c : stored + "/") {
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (part == "..") return true;
        part.clear();
    }
    return false;
}

// Whether the member may be unpacked; an error line says why not.
bool member_usable(const string& bundle, const std::string& stored, bool plain_file) {
    const char* refusal = leads_out(stored)               ? "a name leading out of the directory"
                          : !plain_file                   ? "no plain file"
                          : holds_control(stored.c_str()) ? "a control character in its name"
                                                          : nullptr;
    if (refusal)
        print_error("Bundle " + bundle + " holds " + quoted_line(stored.c_str()) + ", " + refusal +
                    ": refused");
    return refusal == nullptr;
}

// Members matching the pattern (directory parts dropped, letters in any
// case) go into the unpack directory, never replacing one already there.
unpacked unpack_in_process(const string& bundle, const string& place) {
    port::zip_reader archive;
    std::string error;
    if (archive.open(bundle.c_str(), error) != 0) {
        print_error("Can't read bundle " + bundle + ": " + error.c_str());
        return unpacked::failed;
    }
    int taken = 0;
    for (int i = 0; i < archive.count(); ++i) {
        std::string stored;
        bool plain_file = false;
        archive.entry(i, stored, plain_file);
        const std::string base = member_base(stored);
        if (!port::wildcard_match(member_pattern, base)) continue;
        if (!member_usable(bundle, stored, plain_file)) continue;
        int err = archive.extract(i, std::string(place.c_str()) + "/" + base, error);
        if (err == EEXIST) {
            print_warning("Bundle " + bundle + " holds " + base.c_str() +
                          " twice, one passed over");
            continue;
        }
        if (err != 0) {
            print_error("Can't unpack " + string(stored.c_str()) + " from " + bundle + ": " +
                        error.c_str());
            return unpacked::failed;
        }
        ++taken;
    }
    return taken > 0 ? unpacked::members : unpacked::nothing;
}

// Unpacks bundle beside it; false when it must stay for the next run.
// Nothing half-unpacked is left under a name the scans would pick up.
bool unpack_bundle(const string& dir, const string& bundle, const name_held& held) {
    const string place = unpack_dir_in(dir);
    port::remove_tree(place.c_str());
    throw_if_errno(port::make_dir(place.c_str()), "take_bundles", "Can't create " + place);
    unpacked result =
        cfg.UNZIPCMD_set ? unpack_by_command(bundle, place) : unpack_in_process(bundle, place);
    if (result == unpacked::failed) {
        port::remove_tree(place.c_str());
        return false;
    }
    if (result == unpacked::nothing) print_info("No RIPs or RIFs in bundle " + bundle);
    throw_if_errno(port::create_or_truncate((place + "/" + whole_mark).c_str()), "take_bundles",
                   "Can't mark " + place);
    print_debug("Deleting " + bundle);
    if (port::remove_file(bundle.c_str()) != 0) print_error("Error deleting " + bundle);
    move_members(dir, bundle, held);
    return true;
}

// What a stopped run left in the unpack directory: members of a bundle
// already deleted move on; a half unpacking (its bundle still there) goes.
void finish_stopped_unpacking(const string& dir, const name_held& held) {
    const string place = unpack_dir_in(dir);
    if (!port::exists((place + "/" + whole_mark).c_str())) {
        port::remove_tree(place.c_str());
        return;
    }
    print_notice("Moving on what a stopped run unpacked in " + place);
    move_members(dir, place, held);
}

}  // namespace

void rip_intake::take_bundles(const string& dir, rip_origin origin) {
    const name_held held = [this](const string& path) {
        return handled_names_.count(path.c_str()) > 0;
    };
    try {
        finish_stopped_unpacking(dir, held);
    } catch (const General_Ex& e) {
        print_exception(e);
    }
    filer found(dir, "*.riz");
    for (; found.valid(); found.next()) {
        string bundle = dir + "/" + found.name();
        if (names_a_pattern(found.name())) {
            print_warning("Bundle name " + bundle + " holds a wildcard character, passed over");
            continue;
        }
        try {
            unpack_bundle(dir, bundle, held);
        } catch (const General_Ex& e) {
            print_exception(e);
        }
        scan_rips(dir, origin);
        if (stop_requested) break;
    }
}
