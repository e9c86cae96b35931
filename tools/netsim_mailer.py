"""The mailer of a simulated network: carries attached files between nodes.

It reads each node's Binkley-style outbound the way a Linux mailer does
(lower-case names): "<default>/nnnnnnnn.?lo" for the node's own zone,
"<default>.zzz/" for zone zzz (hexadecimal), "<domain>.zzz/" for another
domain, and "nnnnnnnn.pnt/0000pppp.?lo" for points. For every line of a flow
file it copies the named file into the inbound of the node with the addressed
address; a line starting with '^' deletes the original once sent, '#'
truncates it, '~' is a line already sent. Then the flow file goes. An arrival
never overwrites a file of the same name: the newcomer is renamed. The mailer
takes no busy flags: vask and the mailer run in turns.
"""
import os
import re
import shutil
from dataclasses import dataclass, field

from netsim_routes import Address

FLOW = re.compile(r"^([0-9a-f]{8})\.[cdfhio]lo$")
POINT_FLOW = re.compile(r"^0000([0-9a-f]{4})\.[cdfhio]lo$")
POINT_DIR = re.compile(r"^([0-9a-f]{8})\.pnt$")
ZONE_DIR = re.compile(r"^(.+)\.([0-9a-f]{3})$")


@dataclass
class Delivery:
    """What one pass of the mailer did."""
    moved: list = field(default_factory=list)        # (from node, to node, file name)
    flows: list = field(default_factory=list)        # the flow files carried
    renamed: list = field(default_factory=list)      # (to node, sent name, stored name)
    undeliverable: list = field(default_factory=list)  # (node, flow file, address)
    missing: list = field(default_factory=list)      # (node, flow file, attached name)
    strays: list = field(default_factory=list)       # files in an outbound that no mailer reads


def free_name(directory, name):
    """`name`, or a new name of the same form when `directory` has it already.
    An 8.3 name keeps its first three letters and extension ("riz12345.riz"
    stays "riz?????.riz"), so vask still finds a renamed bundle."""
    if not os.path.exists(os.path.join(directory, name)):
        return name
    stem, dot, ext = name.rpartition(".") if "." in name else (name, "", "")
    for n in range(1, 100000):
        candidate = (f"{stem[:3]}{n:05d}" if len(stem) == 8 else f"{stem}-{n}") + dot + ext
        if not os.path.exists(os.path.join(directory, candidate)):
            return candidate
    raise RuntimeError(f"no free name for {name} in {directory}")


def flow_files(node):
    """(flow file, destination address) of every flow file in a node's outbound;
    other files found there are answered as strays (address None)."""
    root, default = node.outbound_root, node.outbound_default
    if not root or not default or not os.path.isdir(root):
        return []
    found = []
    for entry in sorted(os.listdir(root)):
        zone_dir = ZONE_DIR.match(entry)
        if entry == default:
            zone, domain = node.main.zone, node.main.domain
        elif zone_dir and zone_dir[1] == default:
            zone, domain = int(zone_dir[2], 16), node.main.domain
        elif zone_dir and os.path.isdir(os.path.join(root, entry)) and "." not in zone_dir[1]:
            zone, domain = int(zone_dir[2], 16), zone_dir[1].lower()
        else:
            continue
        found += _flows_in(os.path.join(root, entry), zone, domain)
    return found


def _flows_in(directory, zone, domain):
    found = []
    for entry in sorted(os.listdir(directory)):
        full = os.path.join(directory, entry)
        flow, point_dir = FLOW.match(entry), POINT_DIR.match(entry)
        if flow:
            net_node = int(flow[1], 16)
            found.append((full, Address(zone, net_node >> 16, net_node & 0xFFFF, 0, domain)))
        elif point_dir and os.path.isdir(full):
            net_node = int(point_dir[1], 16)
            for name in sorted(os.listdir(full)):
                point = POINT_FLOW.match(name)
                found.append((os.path.join(full, name), None if not point else Address(
                    zone, net_node >> 16, net_node & 0xFFFF, int(point[1], 16), domain)))
        else:
            found.append((full, None))
    return found


def _owner(nodes, address):
    for node in nodes:
        if address in node.addresses:
            return node
    return None


def attached_file(line, sender, flow, result):
    """(mark, file name) of a flow line; None for a line already sent ('~')
    or for a file that is gone, which is recorded as missing."""
    mark, name = (line[0], line[1:]) if line[0] in "^#~" else ("", line)
    if mark == "~":
        return None
    if not os.path.isfile(name):
        result.missing.append((sender.name, flow, name))
        return None
    return mark, name


def _send(line, sender, receiver, flow, result):
    attached = attached_file(line, sender, flow, result)
    if attached is None:
        return
    mark, name = attached
    sent = os.path.basename(name)
    stored = free_name(receiver.inbound, sent)
    os.makedirs(receiver.inbound, exist_ok=True)
    with open(name, "rb") as source, open(os.path.join(receiver.inbound, stored), "xb") as target:
        shutil.copyfileobj(source, target)
    if mark == "^":
        os.remove(name)
    elif mark == "#":
        os.truncate(name, 0)
    result.moved.append((sender.name, receiver.name, sent))
    if stored != sent:
        result.renamed.append((receiver.name, sent, stored))


def carry(nodes):
    """Sends every attached file of every node; answers a `Delivery`."""
    result = Delivery()
    for sender in nodes:
        for flow, address in flow_files(sender):
            if address is None:
                result.strays.append(flow)
                continue
            receiver = _owner(nodes, address)
            if receiver is None:
                result.undeliverable.append((sender.name, flow, str(address)))
                continue
            with open(flow, encoding="latin-1") as f:
                lines = [line.rstrip("\r\n") for line in f]
            for line in lines:
                if line.strip():
                    _send(line, sender, receiver, flow, result)
            os.remove(flow)
            result.flows.append(flow)
    return result
