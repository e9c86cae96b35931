#!/usr/bin/env python3
"""The demo: vask routing a small network, played with the network simulator.

Copies the six nodes of example/network (a ring 2:5020/1..6 with a chord
between 2:5020/1 and 2:5020/4) to example/run, lets vask run there round by
round until the announcements have spread, prints which next hop each node
chose for each destination, sends a file across and prints its path; then it
takes the chord away ("vask off" on both ends), lets the network settle again
and shows how the routes changed, and sends a second file. The pictures of
both states are written to example/run.
"""
import os
import shutil
import sys

from netsim import draw_network
from netsim_network import Simulation
from netsim_nodes import complete_node

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SHIPPED = os.path.join(ROOT, "example", "network")
RUN = os.path.join(ROOT, "example", "run")


def number(name):
    return name.replace("node", "")


def hop_table(sim, before=None):
    """Rows: nodes; columns: destinations; cells: the next hop chosen ("." for
    the node itself, "-" for none). A '*' marks a cell that changed."""
    names = [n.name for n in sim.nodes]
    table = {dest: sim.next_hops(sim.node(dest)) for dest in names}
    lines = ["next hop from (rows) to (columns):",
             "        " + "".join(f"{number(d):>4}" for d in names)]
    for row in names:
        cells = []
        for dest in names:
            cell = "." if row == dest else number(table[dest].get(row, "-"))
            changed = before is not None and before[dest].get(row) != table[dest].get(row)
            cells.append(f"{cell + ('*' if changed else ''):>4}")
        address = sim.node(row).main.short()
        lines.append(f"{address:>8}" + "".join(cells))
    print("\n".join(lines))
    return table


def send(sim, source, target, name):
    sent = sim.send_and_check(sim.node(source), sim.node(target), name=name)
    state = "arrived byte-identical" if sent.identical else "did NOT arrive intact"
    print(f"{name} from {source} to {target} {state}; path: "
          + " > ".join(sim.node(n).main.short() if n != "?" else "?" for n in sent.path_names))
    return sent


def picture(sim, name, towards, path):
    """Draws the network; answers the image files, none when Graphviz is missing."""
    try:
        return [p for p in draw_network(sim, os.path.join(RUN, name), sim.node(towards), path)
                if not p.endswith(".dot")]
    except RuntimeError as e:
        print(f"no picture: {e}")
        return []


def verdict(sim, sent):
    report = sim.report(sent)
    if not report.healthy:
        print(report.text())
    return report.healthy


def main():
    if os.path.exists(RUN):
        shutil.rmtree(RUN)
    shutil.copytree(SHIPPED, RUN)
    for name in os.listdir(RUN):
        complete_node(os.path.join(RUN, name))
    sim = Simulation(RUN)
    rounds = sim.settle()
    print(f"== six nodes learned their routes in {rounds} rounds "
          f"({len(sim.runs)} vask runs, {sim.moved} files carried)")
    before = hop_table(sim)
    sent = send(sim, "node3", "node6", "hello.bin")
    ok = verdict(sim, sent)
    pictures = picture(sim, "before", "node6", sent.path_names)

    print("\n== the link between 2:5020/1 and 2:5020/4 goes away "
          "(both drop it from links.cfg and run vask off)")
    sim.take_link_away(sim.node("node1"), sim.node("node4"))
    rounds = sim.settle()
    print(f"the network settled again in {rounds} rounds; changed routes are marked *")
    hop_table(sim, before)
    sent = send(sim, "node1", "node4", "again.bin")
    ok = verdict(sim, sent) and ok
    pictures += picture(sim, "after", "node4", sent.path_names)
    if pictures:
        print("\npictures: " + ", ".join(os.path.relpath(p, ROOT) for p in pictures))
    print(f"the nodes' directories, logs included, are in {os.path.relpath(RUN, ROOT)}/")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
