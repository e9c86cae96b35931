"""Whole networks of vask nodes in a box (tools/netsim.py): routes spread to
every node without loops, a routed file crosses byte-identical, a lost link
reroutes, a FidoNet-like hierarchy routes through its hubs; and the
simulator's own parts: the mailer, the RIP count, route reading, the route
checks over every pair (against a plain step-by-step lookup) and the charts."""
import contextlib
import io
import os
import random
import shutil
import struct
import tempfile
import unittest
import unittest.mock
import zipfile

from netsim import draw_base, draw_network
from netsim import main as netsim_main
from netsim_mailer import carry
from netsim_network import Simulation, make_network
from netsim_nodes import read_network, write_node
from netsim_plot import line_chart
from netsim_rips import rips_moved
from netsim_routes import Address, Route, find_route

HAVE_DOT = shutil.which("dot") is not None


def png_size(name):
    """(width, height) from a PNG's IHDR chunk; fails on anything else."""
    with open(name, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{name} is not a PNG image")
    length, width, height = struct.unpack(">I4xII", head[8:24])
    if length != 13:
        raise ValueError(f"{name}: IHDR of length {length}")
    return width, height


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vask_net_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class WholeNetworks(Scratch):
    def assert_healthy(self, sim, report):
        failed = [f"{r.node} round {r.round} vask {' '.join(r.words)}: exit {r.code} {r.errors}"
                  for r in report.runs if r.code != 0 or r.errors]
        self.assertEqual(failed, [])
        self.assertEqual(report.log_errors, [])
        self.assertEqual(report.problems, [])
        self.assertTrue(report.settled)
        self.assertEqual(report.unreachable, [])
        self.assertEqual(report.broken, [])
        self.assertTrue(report.healthy, report.text())

    def assert_crossed(self, sim, sent, source, target):
        self.assertTrue(sent.identical, f"{sent.name} did not arrive intact")
        path = sent.path_names
        self.assertEqual((path[0], path[-1]), (source, target))
        self.assertGreater(len(path), 2, "the file went through at least one relay")
        links = set(sim.link_pairs())
        for hop in zip(path, path[1:]):
            self.assertIn(tuple(sorted(hop, key=sim.nodes_order)), links, f"{hop} is no link")

    def test_grid_of_twelve_with_zones_and_points(self):
        # The mixed plan puts nodes in zone 1 and has one node use a point AKA
        # towards its links, so bundles go through zone and point flow files.
        make_network(self.dir, "grid", 12, plan="mixed")
        sim = Simulation(self.dir)
        sim.settle()
        sent = sim.send_and_check(sim.node("node12"), sim.node("node02"))
        self.assert_healthy(sim, sim.report(sent))
        self.assert_crossed(sim, sent, "node12", "node02")
        self.assertLessEqual({"outbound", "outbound.001", "outbound.002", "139c0002.pnt"},
                             sim.flow_dirs)
        if not HAVE_DOT:
            self.skipTest("Graphviz 'dot' is missing: the picture is not checked")
        prefix = os.path.join(self.dir, "grid")
        written = draw_network(sim, prefix, sim.node("node02"), sent.path_names)
        self.assertIn(prefix + ".svg", written)
        width, height = png_size(prefix + ".png")
        self.assertTrue(100 < width < 5000 and 100 < height < 5000, (width, height))

    def test_random_ten_from_a_seed(self):
        make_network(self.dir, "random", 10, seed=7)
        sim = Simulation(self.dir)
        sim.settle()
        sent = sim.send_and_check(sim.node("node01"), sim.node("node10"))
        self.assert_healthy(sim, sim.report(sent))
        self.assertTrue(sent.identical)
        self.assertEqual(sent.path_names[-1], "node10")

    def test_a_hierarchy_of_two_nets_routes_through_its_hubs(self):
        make_network(self.dir, "hierarchy", 14)
        sim = Simulation(self.dir)
        for leaf in (n for n in sim.nodes if n.main.node != 0):
            self.assertEqual(leaf.links, [Address(2, leaf.main.net, 0)], leaf.name)
        self.assertEqual([n.main.short() for n in sim.nodes if n.main.node == 0],
                         ["2:2/0", "2:50/0", "2:5020/0", "2:5030/0"])
        sim.settle()
        sent = sim.send_and_check(sim.node("2:5020/3"), sim.node("2:5030/5"))
        self.assert_healthy(sim, sim.report(sent))
        self.assertEqual(sent.path_names, ["node06", "node03", "node02", "node09", "node14"])

    def test_a_lost_link_reroutes(self):
        make_network(self.dir, "ring", 5)
        sim = Simulation(self.dir)
        sim.settle()
        self.assertEqual(sim.next_hops(sim.node("node2"))["node1"], "node2")
        sim.take_link_away(sim.node("node1"), sim.node("node2"))
        sim.settle()
        self.assert_healthy(sim, sim.report())
        routes = sim.routes()
        for a in sim.nodes:
            for b in sim.nodes:
                if a is not b:
                    path, _ = sim.follow(a, b, routes)
                    self.assertNotIn(("node1", "node2"), set(zip(path, path[1:])), path)
                    self.assertNotIn(("node2", "node1"), set(zip(path, path[1:])), path)


def write_bases(directory, bases, now=1700000000):
    """Writes hand-made route bases: {node dir name: [(dest, via, minus flags)]}."""
    for name, routes in bases.items():
        with open(os.path.join(directory, name, "RIP_Base"), "w") as f:
            f.writelines(f"{Address.parse(dest)} {Address.parse(via)} 0/0/0 0:0:1 1 {now} "
                         f"+ -{minus} !\n" for dest, via, minus in routes)


def slow_check(sim):
    """The pair checks done the plain way: a route lookup at every step."""
    routes, owner = sim.routes(), lambda a: next((n for n in sim.nodes if a in n.addresses), None)
    unreachable, broken = [], []
    for a, b in ((a, b) for a in sim.nodes for b in sim.nodes if a is not b):
        if find_route(routes[a.name], b.main) is None:
            unreachable.append((a.name, b.name))
            continue
        path, current, why = [a.name], a, None
        while current is not b and not why:
            via = find_route(routes[current.name], b.main)
            current = owner(via) if via else None
            why = "no route at " + path[-1] if via is None else \
                f"next hop {via} is no node" if current is None else \
                f"next hop {via} is no link of {path[-1]}" \
                if via not in sim.node(path[-1]).links else "loop" if current.name in path else None
            path += [current.name] if why in (None, "loop") else []
        if why:
            broken.append((a.name, b.name, path, why))
    return unreachable, broken


class Checks(Scratch):
    """The checker must see faults: a loop, a dead end, a missing route."""

    def test_loops_dead_ends_and_missing_routes_are_reported(self):
        make_network(self.dir, "line", 3)
        write_bases(self.dir, {"node1": [("2:5020/3", "2:5020/2", "")],   # 1 -> 2
                               "node2": [("2:5020/3", "2:5020/1", "")],   # 2 -> 1: a loop
                               "node3": []})                              # no route anywhere
        report = Simulation(self.dir).report()
        self.assertIn(("node1", "node3", ["node1", "node2", "node1"], "loop"), report.broken)
        self.assertIn(("node3", "node1"), report.unreachable)
        self.assertIn(("node1", "node2"), report.unreachable)
        self.assertFalse(report.healthy)

    def test_the_indexed_check_agrees_with_a_lookup_at_every_step(self):
        # Ring 1-2-...-8, each node with routes to its two neighbours. Towards
        # 5: 1 -> 2 -> 3 -> 2 loops (2 by its 2:*/*; exact routes win over a
        # net pattern). 4 reaches 1 only by a -RIF route; 6 -> 5 towards 3
        # ends at 5 without a route; 6 -> 7 towards 1, whose next hop is no
        # node; 8 names 2 as next hop towards 4 over a link it does not have.
        make_network(self.dir, "ring", 8)
        a = lambda i: f"2:5020/{i}"
        neighbours = lambda i: (a(i % 8 + 1), a((i - 2) % 8 + 1))
        bases = {f"node{i}": [(n, n, "") for n in neighbours(i)] for i in range(1, 9)}
        bases["node1"] += [("2:5020/*", a(8), ""), (a(5), a(2), "")]
        bases["node2"] += [("2:*/*", a(3), "")]
        bases["node3"] += [(a(5), a(2), ""), (a(5), a(4), "")]   # the first exact route wins
        bases["node4"] += [(a(1), a(3), "RIF")]
        bases["node6"] += [(a(1), a(7), ""), (a(3), a(5), "")]
        bases["node7"] += [(a(1), a(99), "")]
        bases["node8"] += [(a(4), a(2), ""), ("2:5020/*", a(1), "")]
        write_bases(self.dir, bases)
        sim = Simulation(self.dir)
        unreachable, broken = sim.check_routes()
        self.assertEqual((unreachable, broken), slow_check(sim))
        whys = {(f, t): why for f, t, _, why in broken}
        self.assertIn(("node1", "node5", ["node1", "node2", "node3", "node2"], "loop"), broken)
        self.assertEqual(whys[("node6", "node1")], "next hop 2:5020/99.0@fidonet is no node")
        self.assertEqual(whys[("node8", "node4")], "next hop 2:5020/2.0@fidonet is no link of node8")
        self.assertEqual(whys[("node6", "node3")], "no route at node5")
        self.assertIn(("node4", "node1"), unreachable)
        loops = {(f, t): n for f, t, n in sim.looping_pairs()}
        self.assertEqual(loops[("node1", "node5")], 2)
        self.assertEqual(len(loops), len([b for b in broken if b[3] == "loop"]))
        self.assertEqual(sim.next_hops(sim.node("node5"))["node3"], "node2")

    def test_random_route_bases_check_alike(self):
        # Next hops mostly over the node's own links, so that loops and long
        # paths come up beside the dead ends.
        make_network(self.dir, "random", 9, seed=3)
        sim, rng = Simulation(self.dir), random.Random(5)
        anywhere = [n.main.short() for n in sim.nodes] + ["2:5020/77"]
        dests = anywhere + ["2:5020/*", "2:*/*", "1:*/*"]
        for trial in range(20):
            write_bases(self.dir, {n.name: [
                (rng.choice(dests), rng.choice([l.short() for l in n.links] * 4 + anywhere),
                 rng.choice(["", "", "", "RIF"])) for _ in range(rng.randrange(14))]
                for n in sim.nodes})
            with self.subTest(trial=trial):
                self.assertEqual(sim.check_routes(), slow_check(sim))


class RouteLookup(unittest.TestCase):
    def route(self, dest, via, minus=()):
        return Route(Address.parse(dest), Address.parse(via), 1, 0, frozenset(minus))

    def test_next_hop_choice(self):
        wide, net = self.route("2:*/*", "2:5020/8"), self.route("2:5020/*", "2:5020/9")
        exact = self.route("2:5020/52", "2:5020/7")
        no_rif = self.route("2:5020/*", "2:5020/6", {"RIF"})
        cases = [([wide, net], "2:5020/9"),            # the same net beats the same zone
                 ([net, wide, exact], "2:5020/7"),     # an exact route wins anywhere
                 ([wide], "2:5020/8"),
                 ([no_rif], None),                     # -RIF routes carry no files
                 ([self.route("2:5030/*", "2:5020/5")], None),
                 ([self.route("*:*/*@*", "2:5020/4")], None)]  # scores 0: never chosen
        for routes, via in cases:
            with self.subTest(routes=routes):
                found = find_route(routes, Address.parse("2:5020/52"))
                self.assertEqual(found, via and Address.parse(via))

    def test_address_texts(self):
        self.assertEqual(Address.parse("2:5020/3.0@fidonet"), Address(2, 5020, 3))
        self.assertEqual(str(Address.parse("2:5020/*")), "2:5020/*.0@fidonet")
        self.assertEqual(Address.parse("1:5020/4.7@FidoNet").short(), "1:5020/4.7")
        with self.assertRaises(ValueError):
            Address.parse("../x")


class Mailer(Scratch):
    """The mailer alone, on three fresh nodes and hand-made flow files."""

    def setUp(self):
        super().setUp()
        write_node(os.path.join(self.dir, "a"), "2:5020/1", ["2:5020/2", "1:100/3"])
        write_node(os.path.join(self.dir, "b"), "2:5020/2", ["2:5020/1"],
                   link_address="2:5020/2.5")
        write_node(os.path.join(self.dir, "c"), "1:100/3", ["2:5020/1"])
        self.nodes = read_network(self.dir)
        self.a = self.nodes[0]

    def attach(self, flow, *lines):
        full = self.a.path(flow)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.writelines(line + "\n" for line in lines)
        return full

    def file(self, name, data):
        full = self.a.path(name)
        with open(full, "w") as f:
            f.write(data)
        return full

    def test_flow_files_of_zones_and_points_reach_their_nodes(self):
        kill, trunc = self.file("riz00001.riz", "kill"), self.file("trunc.txt", "trunc")
        keep, sent = self.file("keep.txt", "keep"), self.file("sent.txt", "sent")
        point = self.attach("outbound/139c0002.pnt/00000005.dlo", "^" + kill)
        zone = self.attach("outbound.001/00640003.hlo", "#" + trunc, keep, "~" + sent)
        done = carry(self.nodes)
        self.assertEqual(sorted(done.moved), [("a", "b", "riz00001.riz"), ("a", "c", "keep.txt"),
                                              ("a", "c", "trunc.txt")])
        self.assertFalse(os.path.exists(kill), "'^': deleted once sent")
        self.assertEqual(os.path.getsize(trunc), 0, "'#': truncated once sent")
        self.assertTrue(os.path.exists(keep) and os.path.exists(sent))
        self.assertFalse(os.path.exists(point) or os.path.exists(zone), "flow files go")
        with open(self.nodes[1].path("inbound", "riz00001.riz")) as f:
            self.assertEqual(f.read(), "kill")
        self.assertFalse(os.path.exists(self.nodes[2].path("inbound", "sent.txt")))

    def test_an_arrival_never_overwrites(self):
        b_inbound = self.nodes[1].inbound
        with open(os.path.join(b_inbound, "riz00001.riz"), "w") as f:
            f.write("earlier")
        with open(os.path.join(b_inbound, "riz00002.riz"), "w") as f:
            f.write("earlier too")
        self.attach("outbound/139c0002.pnt/00000005.dlo", "^" + self.file("riz00001.riz", "new"),
                    "^" + self.file("notes", "more"))
        with open(os.path.join(b_inbound, "notes"), "w") as f:
            f.write("old notes")
        done = carry(self.nodes)
        self.assertEqual(sorted(done.renamed), [("b", "notes", "notes-1"),
                                                ("b", "riz00001.riz", "riz00003.riz")])
        contents = {}
        for name in os.listdir(b_inbound):
            with open(os.path.join(b_inbound, name)) as f:
                contents[name] = f.read()
        self.assertEqual(contents, {"riz00001.riz": "earlier", "riz00002.riz": "earlier too",
                                    "riz00003.riz": "new", "notes": "old notes",
                                    "notes-1": "more"})

    def test_what_no_mailer_can_carry_is_reported_and_left(self):
        nobody = self.attach("outbound/139c0063.dlo", "^" + self.file("x.riz", "x"))
        missing = self.attach("outbound/139c0002.pnt/00000005.dlo", "^/nonexistent/y.riz")
        busy = self.attach("outbound/139c0002.bsy")
        upper = self.attach("outbound/139C0002.DLO", "^" + self.file("z.riz", "z"))
        done = carry(self.nodes)
        self.assertEqual(done.moved, [])
        self.assertEqual(done.undeliverable, [("a", nobody, "2:5020/99.0@fidonet")])
        self.assertTrue(os.path.exists(nobody), "an undeliverable list stays")
        self.assertEqual(done.missing, [("a", missing, "/nonexistent/y.riz")])
        self.assertEqual(sorted(done.strays), sorted([busy, upper]))


    def test_rips_are_counted_in_bundles_and_bare_where_they_landed(self):
        bundle = self.a.path("riz00001.riz")
        with zipfile.ZipFile(bundle, "w") as z:
            for name in ("rip00001.rip", "RIP00002.RIP", "rif00001.rif"):
                z.writestr(name, "x")
        with open(os.path.join(self.nodes[1].inbound, "riz00001.riz"), "w") as f:
            f.write("an earlier file of the same name, no bundle")
        self.attach("outbound/139c0002.pnt/00000005.dlo", "^" + bundle,
                    "^" + self.file("rip00003.rip", "x"), "^" + self.file("rif00002.rif", "x"))
        done = carry(self.nodes)
        self.assertEqual(done.renamed, [("b", "riz00001.riz", "riz00002.riz")])
        self.assertEqual(rips_moved(self.nodes, done), 3)


class Pictures(Scratch):
    @unittest.skipUnless(HAVE_DOT, "Graphviz 'dot' is missing")
    def test_a_nodes_route_base_is_drawn(self):
        write_node(os.path.join(self.dir, "a"), "2:5020/1", ["2:5020/2"])
        with open(os.path.join(self.dir, "a", "RIP_Base"), "w") as f:
            f.write("2:5020/7.0@fidonet 2:5020/2.0@fidonet 0/0/0 0:0:3 2 1700000000 + - !\n")
        prefix = os.path.join(self.dir, "base")
        draw_base(os.path.join(self.dir, "a"), prefix)
        with open(prefix + ".dot") as f:
            dot = f.read()
        self.assertIn('"2:5020/2" -> "route 2:5020/7"', dot)
        self.assertIn("2 hops", dot)
        self.assertGreater(png_size(prefix + ".png")[0], 0)


class Charts(Scratch):
    @unittest.skipUnless(shutil.which("gnuplot"), "gnuplot is missing")
    def test_a_line_chart_is_drawn(self):
        png = os.path.join(self.dir, "rips.png")
        line_chart(png, 'RIPs "moved"', "nodes", "RIPs",
                   {"grid": [(25, 6376), (16, 1440)], "random": [(25, 900)]})
        width, height = png_size(png)
        self.assertTrue(400 < width < 2000 and 300 < height < 2000, (width, height))
        with open(os.path.join(self.dir, "rips.dat")) as f:
            self.assertEqual(f.read(), "16 1440\n25 6376\n\n\n25 900\n")

    @unittest.skipUnless(shutil.which("gnuplot"), "gnuplot is missing")
    def test_scale_tables_and_charts_the_rips_of_cold_starts(self):
        png = os.path.join(self.dir, "rips.png")
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = netsim_main(["scale", self.dir, "--topology", "line", "star",
                                "--sizes", "3", "--chart", png])
        self.assertEqual(code, 0, out.getvalue())
        rows = [line.split() for line in out.getvalue().splitlines()[1:3]]
        self.assertEqual([row[:2] for row in rows], [["line", "3"], ["star", "3"]])
        self.assertTrue(all(int(row[4]) > 0 for row in rows), rows)
        self.assertGreater(png_size(png)[0], 0)

    def test_without_gnuplot_it_says_so(self):
        with unittest.mock.patch.dict(os.environ, {"PATH": self.dir}):
            with self.assertRaisesRegex(RuntimeError, "gnuplot-nox"):
                line_chart(os.path.join(self.dir, "x.png"), "t", "x", "y", {"a": [(1, 2)]})


if __name__ == "__main__":
    unittest.main()
