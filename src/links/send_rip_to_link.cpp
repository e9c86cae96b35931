// The application's way of sending one RIP to one link: the file is written
// now and leaves in the link's bundle at the end of the run.
#include "app/vask_app.h"
#include "links/rip_for_link.h"

void VaskApp::send_rip_to_link(rip r, vask::link l, bool check) {
    string name = write_rip_for_link(r, l, check);
    if (!name.empty()) rip_bundles.add(name, l.address);
}
