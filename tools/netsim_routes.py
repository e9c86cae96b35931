"""FTN addresses and a node's route base, read the way vask reads them.

`Address.parse` takes the texts vask writes ("2:5020/3.0@fidonet", patterns
with '*'); `read_route_base` reads a node's "RIP_Base"; `find_route` picks the
next hop for a destination exactly as vask's own route lookup does for routed
files (an exact destination wins at once, otherwise the covering route of the
best score: same net 3, same zone 2, same domain 1; routes flagged -RIF are
passed over). `route_lookup` answers the same as `find_route` for one route
base, but indexed, for the checks over every pair of a large network.
"""
import functools
import os
import re
from dataclasses import dataclass, field

WILD = -1
DEFAULT_DOMAIN = "fidonet"

_ADDRESS = re.compile(
    r"^(?:(?P<zone>\d+|\*):)?(?P<net>\d+|\*)(?:/(?P<node>\d+|\*))?"
    r"(?:\.(?P<point>\d+|\*))?(?:@(?P<domain>[^\s@]+))?$")


def _number(text, default):
    """A number of an address text ('*': a wildcard), or the default."""
    if text is None:
        return default
    return WILD if text == "*" else int(text)


@dataclass(frozen=True)
class Address:
    zone: int
    net: int
    node: int
    point: int = 0
    domain: str = DEFAULT_DOMAIN

    @staticmethod
    def parse(text, zone=2):
        """An address or pattern; a missing zone defaults to `zone`."""
        match = _ADDRESS.match(text.strip())
        if not match:
            raise ValueError(f"not an FTN address: {text!r}")
        net = _number(match["net"], 0)
        return Address(_number(match["zone"], zone), net,
                       _number(match["node"], WILD if net == WILD else 0),
                       _number(match["point"], 0),
                       (match["domain"] or DEFAULT_DOMAIN).lower())

    def __str__(self):
        return f"{self.short()}{'' if self.point else '.0'}@{self.domain}"

    def short(self):
        """The usual short form: no domain, no point 0, '*' for a wildcard."""
        z, n, o, p = ("*" if x == WILD else str(x)
                      for x in (self.zone, self.net, self.node, self.point))
        return f"{z}:{n}/{o}" + (f".{p}" if self.point else "")

    def node_address(self):
        """The node a point belongs to (the address itself for a node)."""
        return Address(self.zone, self.net, self.node, 0, self.domain)


@dataclass
class Route:
    dest: Address
    via: Address
    hops: int
    stamp: int
    minus_flags: frozenset = field(default_factory=frozenset)


def parse_route_line(line):
    """One "RIP_Base" line: dest via d/m/y h:m:s hops stamp +flags -flags !flags."""
    words = line.split()
    if len(words) < 5:
        raise ValueError(f"malformed route line: {line!r}")
    minus = set()
    for word in words[6:]:
        if word.startswith("-"):
            minus.update(flag.upper() for flag in word[1:].split(",") if flag)
    stamp = int(words[5]) if len(words) > 5 and words[5].lstrip("-").isdigit() else 0
    return Route(_base_address(words[0]), _base_address(words[1]), int(words[4]), stamp,
                 frozenset(minus))


@functools.lru_cache(maxsize=4096)
def _base_address(text):
    """An address of a route line: the same few texts come back on every
    line of every base of a network, so each is parsed once."""
    return Address.parse(text)


def read_route_base(node_dir):
    """The routes of a node's "RIP_Base", in file order ([] when it has none)."""
    name = os.path.join(node_dir, "RIP_Base")
    if not os.path.exists(name):
        return []
    routes = []
    with open(name, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith(";"):
                routes.append(parse_route_line(line))
    return routes


def _wider(dest, wanted):
    """Whether the pattern `dest` overlaps `wanted` and is the wider of the two
    at the most significant level where their wildness differs."""
    for a, b in ((dest.zone, wanted.zone), (dest.net, wanted.net), (dest.node, wanted.node)):
        if a != b and WILD not in (a, b):
            return False
    if dest.point not in (0, WILD) and wanted.point not in (0, WILD) and dest.point != wanted.point:
        return False
    if dest.domain != wanted.domain and "*" not in (dest.domain, wanted.domain):
        return False
    if dest.domain != wanted.domain:
        return dest.domain == "*"
    for a, b in ((dest.zone, wanted.zone), (dest.net, wanted.net), (dest.node, wanted.node),
                 (dest.point, wanted.point)):
        if a == WILD or b == WILD:
            return a == WILD
    return False


def find_route(routes, dest, rif_only=True):
    """The next hop towards `dest`, or None when no route serves it."""
    best, best_via = 0, None
    for r in routes:
        if rif_only and "RIF" in r.minus_flags:
            continue
        if r.dest == dest:
            return r.via
        if _wider(r.dest, dest):
            score = 3 if r.dest.net == dest.net else 2 if r.dest.zone == dest.zone else \
                1 if r.dest.domain == dest.domain else 0
            if score > best:
                best, best_via = score, r.via
    return best_via


def _is_pattern(address):
    """Whether an address has a wildcard: only a pattern can cover another."""
    return address.domain == "*" or WILD in (address.zone, address.net, address.node,
                                             address.point)


def route_lookup(routes, rif_only=True):
    """A function dest -> next hop that answers as `find_route(routes, dest)`
    does: the first exact route wins, else the first covering pattern of the
    best score (only patterns can cover another address)."""
    usable = [r for r in routes if not (rif_only and "RIF" in r.minus_flags)]
    exact = {}
    for r in usable:
        exact.setdefault(r.dest, r.via)
    patterns = [r for r in usable if _is_pattern(r.dest)]

    def lookup(dest):
        if dest in exact:
            return exact[dest]
        return find_route(patterns, dest, rif_only=False)
    return lookup
