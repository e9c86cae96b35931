"""Builds a benchmark node: a hub with L links, R routes spread over the links
and M new advertisements in its inbound.

Usage:
    python3 bench/make_node.py DIR [--routes R] [--links L] [--ads M]
                                   [--zipcmd COMMAND | --no-zipcmd]

The hub is 2:5020/1; its links are 2:5020/2 .. 2:5020/L+1. Route n leads to
2:(6000 + n // 1000)/(n % 1000 + 1) through link n % L. Advertisement k comes
from link k % L and announces 2:(30000 + k // 1000)/(k % 1000 + 1), an address
no route covers, so the pass stores every one as new and passes it on to the
L - 1 other links (the sender is already on its seen-by list).

Announce.Tim and Ping.Tim are stamped now, so no announcement or ping is due;
the advertisements are created now, so none is stale for a while.
"""
import argparse
import os
import shutil
import sys

if __name__ == "__main__":  # run by hand: the node builder is in tools/
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from vasknode import make_node as make_test_node, rip_text, route  # noqa: E402

HUB = "2:5020/1"
DEFAULT_ZIPCMD = "zip -mj1"


def fido(address):
    return address + ".0@fidonet"


def link_addresses(links):
    return [f"2:5020/{n}" for n in range(2, links + 2)]


def route_lines(routes, links):
    vias = [fido(a) for a in link_addresses(links)]
    return [route(fido(f"2:{6000 + n // 1000}/{n % 1000 + 1}"), vias[n % links])
            for n in range(routes)]


def ad_texts(ads, links):
    senders = [fido(a) for a in link_addresses(links)]
    texts = []
    for k in range(ads):
        sender = senders[k % links]
        target = f"2:{30000 + k // 1000}/{k % 1000 + 1}"
        texts.append(rip_text(frm=sender, to=fido(HUB), ad=target, creator=target, hops=1,
                              path=[sender], seenby=[sender]))
    return texts


def make_bench_node(directory, routes, links, ads, zipcmd=DEFAULT_ZIPCMD):
    """Creates the node in directory (which must not exist). zipcmd None leaves
    ZIPCMD out of vask.cfg."""
    if links < 2:
        raise ValueError("a hub needs at least 2 links to pass advertisements on")
    extra = ["ZIPCMD " + zipcmd] if zipcmd else []
    if ads > 99999:
        raise ValueError("at most 99999 advertisements fit the inbound's names")
    node = make_test_node(HUB, link_addresses(links), route_lines(routes, links), *extra)
    try:
        for k, text in enumerate(ad_texts(ads, links)):
            node.write(f"inbound/rip{k:05d}.rip", text)
        shutil.move(node.dir, directory)
    except BaseException:
        node.cleanup()
        raise
    return directory


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory")
    parser.add_argument("--routes", "-R", type=int, default=2000)
    parser.add_argument("--links", "-L", type=int, default=10)
    parser.add_argument("--ads", "-M", type=int, default=500)
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--zipcmd", default=DEFAULT_ZIPCMD)
    group.add_argument("--no-zipcmd", action="store_true")
    args = parser.parse_args()
    make_bench_node(args.directory, args.routes, args.links, args.ads,
                    None if args.no_zipcmd else args.zipcmd)


if __name__ == "__main__":
    main()
