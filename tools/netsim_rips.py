"""How many RIPs a pass of the mailer carried: a bare "rip*.rip" file counts
one, a "*.riz" bundle counts the RIPs packed in it. The files are counted
where they landed, in the receivers' inbounds, before vask runs again."""
import fnmatch
import os
import zipfile


def rips_in(name):
    """The RIPs one carried file holds (0 for any other file; an unreadable
    bundle counts 0 too: vask reports it on its next run)."""
    base = os.path.basename(name).lower()
    if fnmatch.fnmatch(base, "rip*.rip"):
        return 1
    if not base.endswith(".riz"):
        return 0
    try:
        with zipfile.ZipFile(name) as bundle:
            return sum(fnmatch.fnmatch(os.path.basename(member).lower(), "rip*.rip")
                       for member in bundle.namelist())
    except (OSError, zipfile.BadZipFile):
        return 0


def stored_paths(nodes, delivery):
    """Where each file of a `Delivery` landed: its sent name in the receiver's
    inbound, or the name it got there when one of that name was in the way."""
    inbound = {n.name: n.inbound for n in nodes}
    renamed = {}
    for receiver, sent, stored in delivery.renamed:
        renamed.setdefault((receiver, sent), []).append(stored)
    paths = []
    for _, receiver, sent in delivery.moved:
        others = renamed.get((receiver, sent))
        paths.append(os.path.join(inbound[receiver], others.pop(0) if others else sent))
    return paths


def rips_moved(nodes, delivery):
    """The RIPs in the files of one pass of the mailer."""
    return sum(rips_in(path) for path in stored_paths(nodes, delivery))
