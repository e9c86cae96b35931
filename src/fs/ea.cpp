// Extended attributes stored as "user." extended attributes of the file.
#include "fs/ea.h"

#include <cstring>
#include <string>

#include "fs/ea_value.h"
#include "port/files.h"
#include "text/exceptions.h"

namespace {

// Writes extended attributes as "user." attributes of the file. The typed setters encode their
// text with the ea functions and pass it through store() to set_ea, the one place that checks
// lengths and adds the prefix. So ".SUBJECT" is stored as "user..SUBJECT".
const char xattr_prefix[] = "user.";

void store(const char* path, const char* ea_name, const std::string& value) {
    // Data and size go separately, since an encoded value may contain NUL bytes.
    set_ea(path, ea_name, value.data(), value.size());
}

}  // namespace

void set_ea(const char* path, const char* ea_name, const char* value, std::size_t value_length) {
    // Measured without the prefix, so the limit applies to the name as the caller gives it.
    if (std::strlen(ea_name) > ea::max_name_length)
        throw Ex_Arg("set_ea", "EA name too long", ea_name);
    // Counts the encoded bytes, so what the encoding adds to the text uses up part of the limit.
    if (value_length > ea::max_value_length) throw Ex_Arg("set_ea", "EA value too big", ea_name);
    int rc = port::set_xattr(path, std::string(xattr_prefix) + ea_name,
                             std::string(value, value_length));
    throw_if_errno(rc, "set_ea", "DosSetPathInfo error");
}

void set_ea_ASCII(const char* path, const char* ea_name, const string& text) {
    store(path, ea_name, ea::ascii_value(text));
}

void set_ea_MVMT_ASCII(const char* path, const char* ea_name, const std::vector<string>& texts) {
    store(path, ea_name, ea::mvmt_value(texts));
}

void set_ea_MVST_ASCII(const char* path, const char* ea_name, const std::vector<string>& texts) {
    store(path, ea_name, ea::mvst_value(texts));
}
