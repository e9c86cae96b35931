"""Node directories of a simulated network: writing a fresh one, reading one back.

A node directory holds what a clean first run of vask needs: "vask.cfg"
(addresses, directories, Binkley-style outbound, log), "links.cfg" (one line
per link), an empty "links.dat" and "RIP_Base", an empty message-ID base
"msgid.dat" and the inbound and mail directories. No "Announce.Tim": the first
run announces the node's address to its links.
"""
import os
import re
from dataclasses import dataclass, field

from netsim_routes import Address
from vasknode import BINKLEY, empty_msgid_base, links_cfg


def config_text(address, aka=None, comment=""):
    lines = [f"; {comment}"] if comment else []
    lines += [f"ADDRESS {address}"] + ([f"AKA {aka}"] if aka else [])
    lines += ["ANSI no", "DIR .", *BINKLEY, "VASKMAIL mail", "ROUTEFILENAME routes.inc",
              "LOG vask.log"]
    return "\n".join(lines) + "\n"


def write_node(directory, address, links, comment="", link_address=None):
    """Makes a fresh node directory for `address` linked to the `links`
    addresses; towards them it uses `link_address` (an AKA) when given."""
    aka = link_address if link_address and link_address != address else None
    os.makedirs(directory)
    files = {"vask.cfg": config_text(address, aka, comment),
             "links.cfg": links_cfg(aka or address, links)}
    for name, text in files.items():
        with open(os.path.join(directory, name), "w") as f:
            f.write(text)
    complete_node(directory)


def complete_node(directory):
    """Adds to a shipped node directory what a first run needs and a
    configuration does not hold: empty "links.dat" and "RIP_Base", the
    message-ID base, the inbound and mail directories."""
    for sub in ("inbound", "mail"):
        os.makedirs(os.path.join(directory, sub), exist_ok=True)
    for name in ("links.dat", "RIP_Base"):
        if not os.path.exists(os.path.join(directory, name)):
            open(os.path.join(directory, name), "w").close()
    if not os.path.exists(os.path.join(directory, "msgid.dat")):
        with open(os.path.join(directory, "msgid.dat"), "wb") as f:
            f.write(empty_msgid_base())


@dataclass
class Node:
    """What the simulator needs to know of one node directory."""
    name: str
    dir: str
    addresses: list
    inbound: str
    outbound_root: str = ""
    outbound_default: str = ""
    links: list = field(default_factory=list)
    received: str = ""  # where files sent to the node land

    @property
    def main(self):
        return self.addresses[0]

    def path(self, *names):
        return os.path.join(self.dir, *names)


def _config_words(name):
    with open(name, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith(";"):
                keyword, _, rest = line.partition(" ")
                yield keyword.upper(), rest.strip()


def read_node(directory):
    """Reads a node directory's "vask.cfg" and "links.cfg"."""
    directory = os.path.abspath(directory)
    settings, addresses = {}, []
    for keyword, value in _config_words(os.path.join(directory, "vask.cfg")):
        if keyword in ("ADDRESS", "AKA"):
            addresses += [Address.parse(word) for word in value.split()]
        else:
            settings[keyword] = value
    if not addresses:
        raise ValueError(f"{directory}/vask.cfg names no ADDRESS")
    home = os.path.normpath(os.path.join(directory, settings.get("DIR", ".")))
    in_home = lambda key: os.path.normpath(os.path.join(home, settings[key])) \
        if settings.get(key) else ""
    node = Node(os.path.basename(directory), directory, addresses,
                in_home("INBOUND") or home, in_home("BINKOUTBOUND"),
                settings.get("BINKOUTBOUNDDEFAULT", ""))
    node.received = in_home("RECEIVED") or os.path.join(home, "received")
    links_cfg = os.path.join(home, "links.cfg")
    if os.path.exists(links_cfg):
        with open(links_cfg, encoding="latin-1") as f:
            for line in f:
                words = line.split()
                if len(words) >= 2 and not words[0].startswith(";"):
                    node.links.append(Address.parse(words[1], addresses[0].zone))
    return node


def read_network(directory):
    """Every node directory (a subdirectory holding "vask.cfg"), by name."""
    natural = lambda name: [int(p) if p.isdigit() else p for p in re.split(r"(\d+)", name)]
    nodes = [read_node(os.path.join(directory, name))
             for name in sorted(os.listdir(directory), key=natural)
             if os.path.exists(os.path.join(directory, name, "vask.cfg"))]
    if not nodes:
        raise ValueError(f"{directory} holds no node directories")
    return nodes
