"""The simulation of a network of vask nodes: rounds, checks, a routed file.

`make_network` writes the node directories of a topology; `Simulation` runs
vask on them round by round with `netsim_mailer` carrying the files, and
answers what happened (`report`), each node's next hops (`next_hops`) and
the path a routed file took (`send_and_check`).
"""
import os
import random
import re
import subprocess
import time
from concurrent.futures import ThreadPoolExecutor

from netsim_mailer import carry
from netsim_nodes import read_network, write_node
from netsim_paths import HopTable, loop_length
from netsim_report import Report, Run, Sent
from netsim_rips import rips_moved
from netsim_routes import Address, read_route_base
from netsim_topology import is_connected, network_addresses, topology
from vasknode import VASK


def make_network(directory, kind, n, seed=1, plan="flat"):
    """Writes n fresh node directories "nodeNN" under `directory`."""
    links = topology(kind, n, seed)
    if not is_connected(n, links):
        raise ValueError(f"{kind} network of {n} nodes is not connected")
    texts = network_addresses(kind, plan, n)
    width = len(str(n))
    os.makedirs(directory, exist_ok=True)
    for i, (address, towards_links) in enumerate(texts):
        neighbours = [texts[b if a == i else a][1] for a, b in links if i in (a, b)]
        write_node(os.path.join(directory, f"node{i + 1:0{width}d}"), address, neighbours,
                   f"node {i + 1} of a {kind} network of {n}", towards_links)
    return links


def _history_vias(file_name):
    try:
        history = os.getxattr(file_name, "user..HISTORY")
    except OSError:
        return []
    return [v.decode("latin-1") for v in re.findall(rb"Via (\S+?)(?=[\s,\x00]|$)", history)]


def _drop_links(node, far_addresses):
    """Removes the lines of `node`'s "links.cfg" that name one of the addresses."""
    name = node.path("links.cfg")
    with open(name, encoding="latin-1") as f:
        lines = f.readlines()
    kept = [line for line in lines if len(line.split()) < 2 or line.lstrip().startswith(";")
            or Address.parse(line.split()[1], node.main.zone) not in far_addresses]
    with open(name, "w", encoding="latin-1") as f:
        f.writelines(kept)


class Simulation:
    def __init__(self, directory, vask=VASK, jobs=None):
        if not os.access(vask, os.X_OK):
            raise RuntimeError(f"no vask executable at {vask}: build it or set VASK_BIN")
        self.dir = os.path.abspath(directory)
        self.vask = vask
        self.nodes = read_network(self.dir)
        self.jobs = jobs or os.cpu_count() or 1
        self.round = 0
        self.runs, self.moved, self.renamed, self.problems = [], 0, 0, []
        self.rips = 0  # RIPs in the files moved, bare and bundled
        self.flow_dirs = set()  # directories of the flow files carried, by name
        self.seconds = 0.0
        self.settled = True
        self._hops = None  # (routes, nodes, HopTable) of the last routes followed

    def node(self, key):
        """A node by directory name or by address."""
        for n in self.nodes:
            if key == n.name:
                return n
        try:
            wanted = Address.parse(key)
        except ValueError:
            wanted = None
        for n in self.nodes:
            if wanted in n.addresses:
                return n
        raise KeyError(f"no node {key} in {self.dir}")

    def owner(self, address):
        return next((n for n in self.nodes if address in n.addresses), None)

    def vask_call(self, node):
        """The program and the environment a run of vask on `node` gets (a
        chaos run gives each node its own clock and faults)."""
        return [self.vask], dict(os.environ, TZ="UTC")

    def run_vask(self, node, *words):
        program, env = self.vask_call(node)
        done = subprocess.run([*program, *words], cwd=node.dir, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              errors="replace", timeout=300)
        errors = [line for line in done.stderr.splitlines() if "Error" in line]
        self.runs.append(Run(self.round, node.name, words, done.returncode, errors))
        return done

    def step(self, words=()):
        """One round: vask on every node (in parallel, each in its own
        directory), then the mailer. Answers the number of files moved."""
        self.round += 1
        with ThreadPoolExecutor(self.jobs) as pool:
            list(pool.map(lambda n: self.run_vask(n, *words), self.running()))
        delivery = self.mail()
        self.rips += rips_moved(self.nodes, delivery)
        self.moved += len(delivery.moved)
        self.renamed += len(delivery.renamed)
        self.flow_dirs.update(os.path.basename(os.path.dirname(f)) for f in delivery.flows)
        self.problems += [f"undeliverable {flow} of {node} for {a}"
                          for node, flow, a in delivery.undeliverable]
        self.problems += [f"{node}: {flow} names missing {name}"
                          for node, flow, name in delivery.missing]
        self.problems += [f"stray file in outbound: {name}" for name in delivery.strays
                          if f"stray file in outbound: {name}" not in self.problems]
        return len(delivery.moved)

    def running(self):
        """The nodes run in a round (a chaos run leaves out those that are down)."""
        return self.nodes

    def mail(self):
        """The mailer's pass after a round: a `netsim_mailer.Delivery`."""
        return carry(self.nodes)

    def settle(self, max_rounds=200):
        """Rounds until one moves nothing; answers the rounds run."""
        start, first = time.monotonic(), self.round
        while self.step():
            if self.round - first >= max_rounds:
                self.settled = False
                break
        self.seconds += time.monotonic() - start
        return self.round - first

    def routes(self):
        return {n.name: read_route_base(n.dir) for n in self.nodes}

    def hop_table(self, routes=None):
        """Every node's next hops from `routes` ({node name: route list}; by
        default the route bases as they are now). The same routes answer the
        same table, so following many pairs one by one indexes them once."""
        routes = routes or self.routes()
        if self._hops is None or self._hops[0] is not routes or self._hops[1] is not self.nodes:
            self._hops = (routes, self.nodes, HopTable(self.nodes, routes))
        return self._hops[2]

    def next_hops(self, target, routes=None):
        """{node name: name of the node it chose as next hop towards target}."""
        return self.hop_table(routes).next_hops(target)

    def follow(self, source, target, routes):
        """The node names from source towards target and None, or the names so
        far and why they lead nowhere."""
        return self.hop_table(routes).follow(source, target)

    def check_routes(self, table=None):
        """(unreachable pairs, broken paths) over every ordered pair of nodes."""
        table = table or self.hop_table()
        unreachable, broken = [], []
        for a in self.nodes:
            for b in self.nodes:
                if a is b:
                    continue
                if table.via(a, b) is None:
                    unreachable.append((a.name, b.name))
                    continue
                path, why = table.follow(a, b)
                if why:
                    broken.append((a.name, b.name, path, why))
        return unreachable, broken

    def looping_pairs(self, table=None):
        """(from, to, nodes in the loop) of every ordered pair whose next hops
        run in a loop."""
        table = table or self.hop_table()
        return [(a, b, loop_length(path)) for a, b, path, why in self.check_routes(table)[1]
                if why == "loop"]

    def send_and_check(self, source, target, size=20000, name="netsim.bin", max_rounds=200):
        """Sends a file of random bytes with "vask send", runs rounds until quiet
        and answers what arrived in the target's directory of received files."""
        data = random.Random(size).randbytes(size)
        with open(source.path(name), "wb") as f:
            f.write(data)
        self.run_vask(source, "send", name, target.main.short())
        self.settle(max_rounds)
        sent = Sent(source.name, target.name, name)
        arrived = os.path.join(target.received, name)
        if os.path.exists(arrived):
            sent.arrived = True
            with open(arrived, "rb") as f:
                sent.identical = f.read() == data
            sent.via = _history_vias(arrived)
            owners = [self.owner(Address.parse(v)) for v in sent.via]
            sent.path_names = [o.name if o else "?" for o in owners] + [target.name]
        return sent

    def take_link_away(self, a, b):
        """Ends the link between nodes a and b as their operators would: each
        drops the other from "links.cfg" and runs "vask off" for every
        destination it reached through the other (the other's own addresses
        included), which removes those routes and tells its remaining links.
        Answers the two vask runs."""
        runs = []
        for near, far in ((a, b), (b, a)):
            _drop_links(near, far.addresses)
            lost = {str(r.dest) for r in read_route_base(near.dir) if r.via in far.addresses}
            lost.update(str(address) for address in far.addresses)
            words = [word for dest in sorted(lost) for word in ("off", dest)]
            runs.append(self.run_vask(near, *words))
        self.nodes = read_network(self.dir)
        return runs

    def log_errors(self):
        found = []
        for n in self.nodes:
            log = n.path("vask.log")
            if os.path.exists(log):
                with open(log, encoding="latin-1") as f:
                    found += [(n.name, line.rstrip()) for line in f if "Error" in line]
        return found

    def link_pairs(self):
        """Each link once, as a pair of node names (links to no node left out)."""
        pairs = set()
        for n in self.nodes:
            for link in n.links:
                other = self.owner(link)
                if other and other is not n:
                    pairs.add(tuple(sorted((n.name, other.name), key=self.nodes_order)))
        return sorted(pairs, key=lambda p: (self.nodes_order(p[0]), self.nodes_order(p[1])))

    def nodes_order(self, name):
        return [n.name for n in self.nodes].index(name)

    def report(self, sent=None):
        unreachable, broken = self.check_routes()
        return Report(self.round, self.settled, self.moved, self.renamed, self.seconds,
                      self.runs, self.log_errors(), self.problems, unreachable, broken, sent,
                      self.rips)
