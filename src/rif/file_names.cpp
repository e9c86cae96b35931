// Names of files carried in RIFs; see file_names.h.
#include "rif/file_names.h"

#include "port/files.h"
#include "text/exceptions.h"

namespace {

// The longest name one directory entry holds.
const int longest_name = 255;

const int counters = 999;

// Where the extension begins: the last '.', unless it is the first
// character (".profile" is all stem); the length when there is none.
int extension_start(const string& name) {
    for (int i = name.length() - 1; i > 0; --i)
        if (name[i] == '.') return i;
    return name.length();
}

}  // namespace

string last_component(const string& name) {
    int start = 0;
    for (int i = 0; i < name.length(); ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') start = i + 1;
    return name.substr(start, name.length() - start);
}

bool usable_file_name(const string& last) {
    return !last.empty() && last != "." && last != ".." && last.length() <= longest_name &&
           !holds_control(last);
}

string free_name(const string& dir, const string& name) {
    string wanted = dir + "/" + name;
    if (!port::exists(wanted.c_str())) return wanted;
    const int dot = extension_start(name);
    const string stem = name.substr(0, dot);
    const string extension = name.substr(dot, name.length() - dot);
    for (int counter = 1; counter <= counters; ++counter) {
        string mark;
        mark.print(".%d", counter);
        // A long name keeps its extension and the counter; its stem gives way.
        int room = longest_name - mark.length() - extension.length();
        string candidate = dir + "/" + stem.substr(0, room > 0 ? room : 1) + mark + extension;
        if (!port::exists(candidate.c_str())) return candidate;
    }
    throw Ex_Fail("free_name", "No free name for " + name, dir);
}
