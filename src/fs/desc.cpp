// File descriptions; see desc.h.
#include "fs/desc.h"

#include <functional>

#include "fs/desc_list.h"
#include "fs/ea.h"
#include "text/exceptions.h"

namespace {

// Index just past the last separator, 0 when the name has none.
int name_start(const string& file) {
    // Searches from the end and answers the index after the separator: for "a/b/x.zip" the last
    // one is at 3, so the answer is 4.
    for (int i = file.length(); i > 0; --i)
        if (file[i - 1] == '/' || file[i - 1] == '\\') return i;
    return 0;
}

// Runs one step of set_desc; false when it raised.
bool step_succeeds(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const General_Ex&) {
        // Only General_Ex counts as a failed step; other exceptions pass through and end set_desc.
        return false;
    }
}

}  // namespace

string list_file_for(const string& file, const string& list_name) {
    int start = name_start(file);
    if (start == 0) return "./" + list_name;
    // The first `start` characters include the separator, so none is added.
    return file.substr(0, start) + list_name;
}

string base_name(const string& file) {
    int start = name_start(file);
    // A count of 0 takes the rest of the name. For "a/" start and length are both 2 and the result
    // is empty.
    return start == file.length() ? string() : file.substr(start, 0);
}

string get_desc(const string& file) {
    return find_in_list(list_file_for(file, "files.bbs"), base_name(file));
}

void set_desc(const string& file, const string& desc) {
    string name = base_name(file);
    // Each result is stored before they are combined; calls placed directly in the && would stop
    // at the first failure.
    bool bbs = step_succeeds([&] { add_to_list(list_file_for(file, "files.bbs"), name, desc); });
    bool ion = step_succeeds([&] { add_to_list(list_file_for(file, "descript.ion"), name, desc); });
    bool ea = step_succeeds([&] { set_ea_ASCII(file, ".SUBJECT", desc); });
    if (!(bbs && ion && ea)) throw Ex_Fail("set_desc", "some method failed", file);
}
