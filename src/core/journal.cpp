// The journal of promised work; see journal.h.
#include "core/journal.h"

#include <algorithm>
#include <string>

#include "core/text_file.h"
#include "port/durable.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

// Puts one tab between fields and escapes nothing, so split() can only undo it because append()
// has refused tabs and line ends inside a field.
string joined(const journal::fields& line) {
    string text;
    for (size_t i = 0; i < line.size(); ++i) text += (i ? "\t" : "") + line[i];
    return text;
}

// The inverse of joined(): n tabs give n + 1 fields, so empty ones survive. "a\t\tb" becomes "a",
// "", "b", and a text without a tab is a single field.
journal::fields split(const string& text) {
    journal::fields line;
    std::string rest = text.c_str();
    for (size_t tab; (tab = rest.find('\t')) != std::string::npos; rest.erase(0, tab + 1))
        line.push_back(rest.substr(0, tab).c_str());
    line.push_back(rest.c_str());
    return line;
}

void write_lines(FILE* f, const string& name, const std::vector<string>& lines) {
    for (const string& line : lines) std::fprintf(f, "%s\n", line.c_str());
    throw_if_errno(port::sync_stream(f), "journal", "Can't write " + name);
}

}  // namespace

void journal::open(const string& name) {
    // Set before the file is tried, so is_open() holds and record() can create the journal when no
    // earlier run left one.
    name_ = name;
    entries_.clear();
    FILE* f = nullptr;
    if (port::open_stream(name.c_str(), "r", f) != 0) return;
    stream_guard guard(f);
    meaningful_lines lines(f, line_trim::leading);
    string text;
    while (lines.next(text)) entries_.push_back(entry{split(text), false});
    // Marks where the carried lines end. New entries go behind them, so an index into carried() is
    // also the number done() expects.
    carried_count_ = entries_.size();
}

std::vector<journal::fields> journal::carried() const {
    std::vector<fields> lines;
    for (size_t i = 0; i < carried_count_; ++i) lines.push_back(entries_[i].line);
    return lines;
}

int journal::record(const fields& line) {
    if (!is_open()) return -1;
    append({line});
    return static_cast<int>(entries_.size()) - 1;
}

std::vector<int> journal::record_all_once(const std::vector<fields>& lines) {
    if (!is_open()) return std::vector<int>(lines.size(), -1);
    // Holds what is neither open already nor repeated within this batch. When nothing is left, the
    // file is not touched.
    std::vector<fields> fresh;
    for (const fields& line : lines)
        if (find_open(line) < 0 && std::find(fresh.begin(), fresh.end(), line) == fresh.end())
            fresh.push_back(line);
    if (!fresh.empty()) append(fresh);
    std::vector<int> numbers;
    // Looked up after the append, when each line has an open entry; duplicates in the batch thus
    // get the same number.
    for (const fields& line : lines) numbers.push_back(find_open(line));
    return numbers;
}

void journal::append(const std::vector<fields>& lines) {
    // All fields are checked and joined before the file is opened, so one bad field leaves both
    // the file and entries_ as they were.
    std::vector<string> texts;
    for (const fields& line : lines) {
        for (const string& field : line)
            if (holds_control(field))
                throw Ex_Fail("journal", "Control character in " + controls_masked(field), name_);
        texts.push_back(joined(line));
    }
    FILE* f = open_text_file(name_, "a", "journal", "Can't open " + name_);
    stream_guard guard(f);
    write_lines(f, name_, texts);
    throw_if_errno(guard.close(), "journal", "Can't write " + name_);
    // Reached only once the lines are synced and the close succeeded; entries_ never holds a line
    // whose write failed.
    for (const fields& line : lines) entries_.push_back(entry{line, false});
}

int journal::record_once(const fields& line) {
    int open_number = find_open(line);
    return open_number >= 0 ? open_number : record(line);
}

// Skips finished entries, so the same work promised again after done() gets a line of its own.
int journal::find_open(const fields& line) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].done && entries_[i].line == line) return static_cast<int>(i);
    return -1;
}

// Changes memory only; the file keeps the line until settle().
void journal::done(int number) {
    if (number >= 0 && static_cast<size_t>(number) < entries_.size()) entries_[number].done = true;
}

void journal::settle() {
    if (!is_open()) return;
    std::vector<string> open_lines;
    for (const entry& e : entries_)
        if (!e.done) open_lines.push_back(joined(e.line));
    if (open_lines.empty()) {
        port::remove_file(name_.c_str());
    } else {
        // The old journal is replaced only after the new one is complete and closed.
        const string temporary = name_ + ".Tmp";
        FILE* f = open_text_file(temporary, "w", "journal", "Can't create " + temporary);
        stream_guard guard(f);
        write_lines(f, temporary, open_lines);
        throw_if_errno(guard.close(), "journal", "Can't write " + temporary);
        throw_if_errno(port::replace_file(temporary.c_str(), name_.c_str()), "journal",
                       "Can't rename " + temporary);
    }
    // Dropping finished entries renumbers the rest: with 0 done and 1 open, 1 becomes 0. Numbers
    // handed out before settle() must not be used after it.
    std::vector<entry> still_open;
    for (const entry& e : entries_)
        if (!e.done) still_open.push_back(e);
    entries_ = still_open;
    carried_count_ = 0;
}
