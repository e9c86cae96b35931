// The files and directories the node keeps in its home directory DIR, by
// name, in one place. A name joined with DIR is home_files::path(name).
//
//   TheVask.!!!                 the lock, held for the whole run
//   RIP_Base                    the route base; written through RIP_Base.Tmp,
//                               its generations RIP_Base.Old, .S0, .S1, .S2
//   Routes.Chg                  mark: the route file is still to be written
//   Routes.Set                  the settings the route file was written with
//   links.cfg, links.dat        the links, and what was learned of them
//                               (links.dat written through links1.dat)
//   Attach.Pnd, Receive.Pnd     journals of promised attachments and receipts
//   msgid.dat                   the message-ID base (a damaged one is kept as
//                               msgid.dat.Bad)
//   Announce.Tim, Ping.Tim      times of the last announcement and ping
//   out/                        RIPs and bundles made for links
//   routed/                     RIFs waiting for the mailer
//   held/                       RIFs taken out of a routing loop
//   received/                   files sent to this node (unless RECEIVED)
//   unpack.tmp/                 a bundle being unpacked, in each scanned
//                               directory (unpack_directory_in)
#pragma once

#include "text/string.h"

namespace home_files {

inline constexpr const char* lock = "TheVask.!!!";
inline constexpr const char* route_base = "RIP_Base";
inline constexpr const char* routes_changed = "Routes.Chg";
inline constexpr const char* route_settings = "Routes.Set";
inline constexpr const char* links_cfg = "links.cfg";
inline constexpr const char* links_dat = "links.dat";
inline constexpr const char* links_dat_new = "links1.dat";
inline constexpr const char* attach_journal = "Attach.Pnd";
inline constexpr const char* receive_journal = "Receive.Pnd";
inline constexpr const char* msgid_base = "msgid.dat";
inline constexpr const char* announce_stamp = "Announce.Tim";
inline constexpr const char* ping_stamp = "Ping.Tim";
inline constexpr const char* out = "out";
inline constexpr const char* routed = "routed";
inline constexpr const char* held = "held";
inline constexpr const char* received = "received";

// DIR + "/" + name.
string path(const string& name);

// The private directory a bundle of `dir` is unpacked into.
string unpack_directory_in(const string& dir);

}  // namespace home_files
