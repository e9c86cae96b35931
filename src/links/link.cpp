// Looking up a link record; see link.h.
#include "links/link.h"

namespace vask {

link* find_link(std::vector<link>& records, const addr& our_address, const addr& address) {
    for (link& l : records)
        if (l.our_address == our_address && l.address == address) return &l;
    return nullptr;
}

}  // namespace vask
