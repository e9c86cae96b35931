// The binary header of a stored netmail message ("*.msg", the FTS-0001
// stored message format) and its attribute bits.
//
// Layout: 190 bytes at offset 0, numbers 16-bit unsigned, least significant
// byte first; the message text follows. Only the fields named below are
// interpreted; every other header byte is kept exactly as it was read.
//
//   offset size field
//        0   36 from user name, zero-terminated   (not interpreted)
//       36   36 to user name, zero-terminated     (not interpreted)
//       72   72 subject, zero-terminated          (attached file name)
//      144   20 date and time                     (not interpreted)
//      164    2 times read                        (not interpreted)
//      166    2 destination node
//      168    2 origin node
//      170    2 cost                              (not interpreted)
//      172    2 origin net
//      174    2 destination net
//      176    8 zones and points                  (not interpreted)
//      184    2 reply to                          (not interpreted)
//      186    2 attribute word
//      188    2 next reply                        (not interpreted)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "port/file_handle.h"
#include "text/string.h"

namespace msg_layout {
constexpr size_t header_size = 190;
constexpr size_t subject_offset = 72;
constexpr size_t subject_size = 72;
constexpr size_t dest_node_offset = 166;
constexpr size_t orig_node_offset = 168;
constexpr size_t orig_net_offset = 172;
constexpr size_t dest_net_offset = 174;
constexpr size_t attribute_offset = 186;
}  // namespace msg_layout

// Attribute bits (FTS-0001 names).
namespace msg_attr {
constexpr uint16_t crash = 0x0002;
constexpr uint16_t received = 0x0004;
constexpr uint16_t sent = 0x0008;
constexpr uint16_t file_attached = 0x0010;
constexpr uint16_t orphan = 0x0040;
constexpr uint16_t kill_sent = 0x0080;
constexpr uint16_t local = 0x0100;
constexpr uint16_t hold = 0x0200;
constexpr uint16_t return_receipt_request = 0x1000;
constexpr uint16_t is_return_receipt = 0x2000;
constexpr uint16_t audit_request = 0x4000;
// What a message keeps when it arrives here: crash, received, sent,
// orphan, local and hold are cleared.
constexpr uint16_t keep_on_arrival = 0xFCB1;
}  // namespace msg_attr

// The 190 header bytes, with accessors for the fields the system uses.
struct msg_header {
    std::array<unsigned char, msg_layout::header_size> bytes{};

    uint16_t word_at(size_t offset) const;
    void set_word_at(size_t offset, uint16_t value);

    uint16_t attribute() const { return word_at(msg_layout::attribute_offset); }
    void set_attribute(uint16_t value) { set_word_at(msg_layout::attribute_offset, value); }
    uint16_t orig_net() const { return word_at(msg_layout::orig_net_offset); }
    uint16_t orig_node() const { return word_at(msg_layout::orig_node_offset); }
    uint16_t dest_net() const { return word_at(msg_layout::dest_net_offset); }
    uint16_t dest_node() const { return word_at(msg_layout::dest_node_offset); }

    // The subject up to its terminating zero, or all 72 bytes of a field
    // that holds no zero byte (then the name may have been cut).
    string subject() const;
};

// Reads the header at offset 0 of the open message `name`. Ex_Errno
// ("get_header", "Can't read *.msg header of <name>") on a read error;
// Ex_Fail with the same texts and extra "file shorter than 190 bytes" when
// the file ends inside the header.
void get_header(port::file_handle& file, msg_header& header, const string& name);

// Writes the header back at offset 0, all 190 bytes. Ex_Errno
// ("msg_mark_sent", "Can't write *.msg header of <name>") on failure.
void put_header(port::file_handle& file, const msg_header& header, const string& name);
