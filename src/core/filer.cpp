// Directory search, unique temporary names and two path helpers; see filer.h.
#include "core/filer.h"

#include <cerrno>
#include <ctime>

#include "core/output.h"
#include "core/run_state.h"
#include "port/clock.h"
#include "port/dir.h"
#include "port/files.h"
#include "port/process_id.h"
#include "text/exceptions.h"

filer::filer(const string& dir, const string& mask) : dir_(dir), file_mask_(mask) { do_restart(); }

// The listing is taken once per search; names are matched against the mask
// as the caller advances. A name holding a backslash would name another path
// once separators are converted, so it is passed over with a warning.
void filer::do_restart() {
    entries_.clear();
    position_ = 0;
    int err = port::list_regular_files(port::native(dir_.c_str()), entries_);
    if (err) {
        // The error number alone would not say which directory failed.
        Ex_Errno e("filer::do_restart", "FindFirst error", err);
        e.extra = e.extra + ", " + dir_;
        throw e;
    }
    advance_to_match();
}

void filer::advance_to_match() {
    valid_ = false;
    for (; position_ < entries_.size(); ++position_) {
        const std::string& entry = entries_[position_];
        if (!port::wildcard_match(file_mask_.c_str(), entry)) continue;
        if (entry.find('\\') != std::string::npos) {
            print_warning("Skipping file with a backslash in its name: " + dir_ + "/" +
                          string(entry.c_str()));
            continue;
        }
        current_ = entry.c_str();
        valid_ = true;
        ++position_;
        return;
    }
}

void filer::next() { advance_to_match(); }

namespace {

// Seeded from the process id so that two nodes started in the same second
// do not name their files alike.
unsigned temp_seed = static_cast<unsigned>(port::process_id());

}  // namespace

string tempFileName(const string& name_template) {
    return first_free_name(
        name_template, [](const string& candidate) { return !port::exists(candidate.c_str()); });
}

string first_free_name(const string& name_template,
                       const std::function<bool(const string&)>& take) {
    temp_seed += 20485;
    unsigned accumulator = static_cast<unsigned>(port::now());
    if (!name_template.empty()) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            accumulator += static_cast<unsigned>(port::now()) + temp_seed;
            string candidate = name_template.substr(0, 600);
            string digits;
            digits.print("%u", accumulator % 99999);
            int next_digit = 0;
            for (int i = 0; i < candidate.length(); ++i) {
                if (candidate[i] != '?') continue;
                candidate[i] = next_digit < digits.length() ? digits[next_digit++] : '0';
            }
            if (take(candidate)) return candidate;
        }
    }
    throw Ex_Fail("tempFileName", "I've tried enough!", "");
}

void make_parent_dirs(const string& path) {
    for (int i = 0; i < path.length(); ++i) {
        if (path[i] == '/' || path[i] == '\\')
            if (i > 0) port::make_dir(path.substr(0, i).c_str());
    }
}

// Only a leading "X:" is a drive; a ':' further on belongs to the name.
string name_in_dir(const string& dir, const string& path) {
    int start = path.length() >= 2 && path[1] == ':' ? 2 : 0;
    for (int i = start; i < path.length(); ++i)
        if (path[i] == '/' || path[i] == '\\') start = i + 1;
    return dir + "\\" + path.substr(start, 0);
}

void for_each_file_guarded(const string& dir, const char* mask, const char* stop_line,
                           const std::function<void(const string& file)>& handle,
                           file_error_report report) {
    for (filer found(dir, mask); found.valid(); found.next()) {
        const string file = dir + "/" + found.name();
        try {
            handle(file);
        } catch (const General_Ex& e) {
            report(e, file);
        }
        if (stop_requested) {
            print_error(stop_line);
            break;
        }
    }
}

void remove_matching(const string& dir, const char* mask) {
    if (!port::is_directory(dir.c_str())) return;
    for (filer found(dir, mask); found.valid(); found.next())
        port::remove_file((dir + "/" + found.name()).c_str());
}
