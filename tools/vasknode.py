"""Node directories for the black-box tests, the benchmark and the network
simulator: a throw-away node with its settings, links and stamps, the files
its links send it, and a way to run the vask executable in it.

The one node builder is linked_node(); make_node() is the usual node on a
Binkley-style outbound with a mail directory."""
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
VASK = os.path.abspath(os.environ.get("VASK_BIN", os.path.join(HERE, "..", "build", "vask")))

# The inbound and the Binkley-style outbound of a node, as vask.cfg lines.
BINKLEY = ("INBOUND inbound", "BINKOUTBOUND .", "BINKOUTBOUNDDEFAULT outbound")

# Stamps that, written now, keep a run from announcing the node or pinging.
FRESH_STAMPS = ("Announce.Tim", "Ping.Tim")


MSGID_SIGNATURE = b"<_MSGID_>\0"


def msgid_header(page_size, pages, signature=MSGID_SIGNATURE):
    """The 512-byte header of a message-ID base."""
    return signature.ljust(16, b"\0") + struct.pack("<ii", page_size, pages) + bytes(488)


def empty_msgid_base():
    """The bytes of a small empty message-ID base, so that a first run has one
    to open and does not report making one."""
    return msgid_header(130, 1) + bytes(130)


class Node:
    """A node directory holding vask.cfg; runs build/vask with it as cwd."""

    def __init__(self, config_lines, root=None):
        self.dir = tempfile.mkdtemp(prefix="vask_node_", dir=root)
        self.write("vask.cfg", "\n".join(config_lines) + "\n")
        with open(self.path("msgid.dat"), "wb") as f:
            f.write(empty_msgid_base())

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def write(self, name, text):
        full = self.path(name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
        return full

    def read(self, name):
        with open(self.path(name)) as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.path(name))

    def stamp(self, *names):
        """Writes the time stamp files named, as of now."""
        for name in names:
            self.write(name, str(int(time.time())))

    def run(self, *words, env=None, timeout=60):
        full_env = dict(os.environ, TZ="UTC")
        if env:
            full_env.update(env)
        return subprocess.run([VASK, *words], cwd=self.dir, env=full_env,
                              capture_output=True, text=True, timeout=timeout)

    def start(self, *words):
        return subprocess.Popen([VASK, *words], cwd=self.dir, env=dict(os.environ, TZ="UTC"),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def basic_config(address="2:5020/1", *extra):
    return ["ADDRESS " + address, "ANSI no", "DIR .", *extra]


def links_cfg(own, links):
    """The text of links.cfg: each link reached from the node's address own."""
    return "".join(f"{own} {link}\n" for link in links)


def linked_node(config_lines, links="", stamps=FRESH_STAMPS, dirs=(), routes=None):
    """A node with vask.cfg, links.cfg holding the text links, an empty
    links.dat, the stamps written now, the directories dirs and, when routes
    is given, a RIP_Base of those lines."""
    node = Node(config_lines)
    node.write("links.cfg", links)
    node.write("links.dat", "")
    if routes is not None:
        node.write("RIP_Base", "".join(routes))
    node.stamp(*stamps)
    for d in dirs:
        os.makedirs(node.path(d))
    return node


def rip_text(type_="AD", frm="2:5020/1", to="2:5020/2", created=None, creator=None,
             ad=None, off=None, hops=0, flags="+ - !", path=(), seenby=(), capas=True):
    """The text of a RIP file as a link would send it; created defaults to now."""
    t = time.gmtime(created if created is not None else time.time())
    lines = [f"type {type_}", f"from {frm}"]
    if capas:
        lines.append(f"capas {frm} RIF")
    lines += [f"to {to}",
              f"created {t.tm_mday}/{t.tm_mon}/{t.tm_year - 1900} {t.tm_hour}:{t.tm_min}:{t.tm_sec}",
              f"creator {creator or frm}", f"flags {flags}"]
    if ad:
        lines += [f"ad {ad}", f"hops {hops}"]
    if off:
        lines += [f"off {off}", f"hops {hops}"]
    lines += [f"path {p}" for p in path] + [f"seenby {s}" for s in seenby]
    return "\n".join(lines) + "\n"


def bundle_rips(path):
    """The RIP texts packed in a bundle, by member name."""
    with zipfile.ZipFile(path) as z:
        return {name: z.read(name).decode() for name in z.namelist()}


def flow_lines(node, name):
    """The attachment lines of a Binkley-style flow file in outbound/ ('' if none)."""
    full = node.path("outbound", name)
    if not os.path.exists(full):
        return []
    with open(full) as f:
        return [line.rstrip("\n") for line in f]


def route(dest, via):
    """A RIP_Base line: dest reached through via, stamped now."""
    return f"{dest} {via} 0/0/0 0:0:1 1 {int(time.time())} + - !\n"


def make_node(address, links, routes, *extra):
    """A node with an inbound, a Binkley outbound, a mail directory, its links
    and routes, and fresh stamps (no announcement or ping due)."""
    return linked_node(basic_config(address, *BINKLEY, "VASKMAIL mail", *extra),
                       links_cfg(address, links), dirs=("inbound", "mail"), routes=routes)


def stored_message(attribute, text, orig=(5020, 1), dest=(5020, 3), subject=""):
    """The bytes of a stored netmail message (*.msg)."""
    header = bytearray(190)
    header[0:4], header[36:40] = b"Sysop"[:4], b"Node"
    header[72:72 + len(subject)] = subject.encode()
    struct.pack_into("<HHHHH", header, 166, dest[1], orig[1], 0, orig[0], dest[0])
    struct.pack_into("<H", header, 186, attribute)
    return bytes(header) + text.encode() + b"\0"


# Message attribute bits.
SENT, FILE_ATTACHED, KILL_SENT, LOCAL, CRASH = 0x0008, 0x0010, 0x0080, 0x0100, 0x0002
