// Platform layer: zip archives, written and read in-process (libzip).
//
// Every call returns 0 or an errno value (EIO for a fault inside the archive)
// and never throws; `error` then holds a line of text saying what failed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "port/zip_deflated.h"

namespace port {

// A member's data is its head and then its tail; the tail is deflated
// already and may be shared by members of many archives.
struct zip_member {
    std::string name;  // stored as it is
    std::string head;
    std::shared_ptr<const deflated_text> tail;

    std::string data() const { return head + tail->text; }
};

// Writes the NEW archive `name` (EEXIST when the name is taken) holding the
// members in order, deflated, as plain files of mode 0644; EIO when a tail
// could not be deflated. The archive is built under a scratch name and
// renamed into place, so it is whole or missing.
int write_zip(const std::string& name, const std::vector<zip_member>& members, std::string& error);

// An archive opened for reading.
class zip_reader {
public:
    zip_reader() = default;
    ~zip_reader();
    zip_reader(const zip_reader&) = delete;
    zip_reader& operator=(const zip_reader&) = delete;

    int open(const std::string& name, std::string& error);
    int count() const { return count_; }
    // The stored name of entry i, and whether it is a plain file (not a
    // directory, symbolic link or other special entry).
    void entry(int i, std::string& name, bool& plain_file) const;
    // Writes the data of entry i to the NEW file `to` (EEXIST when the name
    // is taken; a partial file is removed again).
    int extract(int i, const std::string& to, std::string& error);

private:
    void* archive_ = nullptr;
    int count_ = 0;
};

}  // namespace port
