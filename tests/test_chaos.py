"""The network under seeded faults (tools/netsim.py chaos): a 30-node network
with every fault heals, and what was sent arrives; and the harness itself
sees what its faulty mailer did (a lost file is reported as lost by the
mailer, a file delivered twice is counted)."""
import argparse
import os
import random
import shutil
import tempfile
import types
import unittest

import netsim
from netsim_chaos import FAKETIME_LIB, Traffic
from netsim_chaos_run import Settings, run_chaos
from netsim_faults import ALL, FAULT_KINDS, FaultPlan, FaultyMailer, plan_from_args
from netsim_invariants import check_traffic
from netsim_network import make_network
from netsim_nodes import read_network

# Without a vask built with fault points, runs are killed by SIGKILL after a delay.
FAULT_VASK = os.environ.get("VASK_FAULT_BIN")


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vask_chaos_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class FaultyMailerAlone(Scratch):
    """The faulty mailer on two fresh nodes and a hand-made flow file."""

    def setUp(self):
        super().setUp()
        make_network(self.dir, "line", 2)
        self.nodes = read_network(self.dir)
        self.a, self.b = self.nodes

    def attach(self, *names):
        lines = []
        for name in names:
            with open(self.a.path(name), "wb") as f:
                f.write(name.encode() * 10)
            lines.append("^" + self.a.path(name))
        os.makedirs(self.a.path("outbound"), exist_ok=True)
        with open(self.a.path("outbound", "139c0002.dlo"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def mailer(self, **rates):
        mailer = FaultyMailer(FaultPlan(**rates), random.Random(1),
                              os.path.join(self.dir, "spool"))
        mailer.active = True
        return mailer

    def inbound(self):
        return sorted(os.listdir(self.b.inbound))

    def test_a_lost_file_is_recorded_and_never_arrives(self):
        self.attach("rif00001.rif")
        done = self.mailer(lose=1.0).carry(self.nodes, 1)
        self.assertEqual([(a, b, n) for a, b, n, _ in done.lost],
                         [("node1", "node2", "rif00001.rif")])
        self.assertEqual(done.lost[0][3], b"rif00001.rif" * 10)
        self.assertEqual(self.inbound(), [])
        self.assertFalse(os.path.exists(self.a.path("rif00001.rif")), "'^' deleted it all the same")

    def test_a_doubled_file_arrives_twice_under_a_free_name(self):
        self.attach("rif00001.rif")
        done = self.mailer(double=1.0).carry(self.nodes, 1)
        self.assertEqual(self.inbound(), ["rif00001.rif", "rif00002.rif"])
        self.assertEqual(done.doubled, [("node1", "node2", "rif00001.rif", "rif00002.rif")])

    def test_a_delayed_file_arrives_k_rounds_late_from_a_kept_copy(self):
        self.attach("rif00001.rif")
        mailer = self.mailer(delay=1.0, delay_rounds=2)
        mailer.carry(self.nodes, 1)
        self.assertFalse(os.path.exists(self.a.path("rif00001.rif")))
        mailer.active = False
        self.assertEqual((mailer.carry(self.nodes, 2).moved, self.inbound()), ([], []))
        self.assertEqual(len(mailer.carry(self.nodes, 3).moved), 1)
        self.assertEqual(self.inbound(), ["rif00001.rif"])

    def test_reordered_session_delivers_its_first_file_a_round_late(self):
        self.attach("a.rif", "b.rif", "c.rif")
        mailer = self.mailer(reorder=1.0)
        done = mailer.carry(self.nodes, 1)
        self.assertEqual((done.reordered, self.inbound()), (1, ["b.rif", "c.rif"]))
        mailer.carry(self.nodes, 2)
        self.assertEqual(self.inbound(), ["a.rif", "b.rif", "c.rif"])

    def test_nothing_crosses_a_cut_link_or_reaches_a_node_that_is_down(self):
        for cut, down in (({("node1", "node2")}, set()), (set(), {"node2"}), (set(), {"node1"})):
            with self.subTest(cut=cut, down=down):
                self.attach("rif00001.rif")
                mailer = self.mailer()
                mailer.cut, mailer.down = cut, down
                done = mailer.carry(self.nodes, 1)
                self.assertEqual((done.moved, self.inbound()), ([], []))
                self.assertTrue(os.path.exists(self.a.path("outbound", "139c0002.dlo")))


class CommandLine(Scratch):
    def test_bad_fault_options_exit_2(self):
        for words in (["--lose", "2"], ["--delay", "0.1:-1"], ["--partition", "x"],
                      ["--nodes", "1"]):
            with self.subTest(words=words):
                self.assertEqual(netsim.main(["chaos", self.dir, *words]), 2)

    def test_all_sets_every_fault_and_options_override_it(self):
        args = argparse.Namespace(all=True, lose=0.5, double=None, reorder=None, delay="0.1",
                                  flap="0.2:7", flap_mode="off", crash=None, kill=None,
                                  skew=None, partition=None)
        plan = plan_from_args(args)
        self.assertEqual(plan.active(), list(FAULT_KINDS))
        self.assertEqual((plan.lose, plan.delay, plan.delay_rounds, plan.flap, plan.flap_rounds,
                          plan.flap_mode), (0.5, 0.1, ALL.delay_rounds, 0.2, 7, "off"))


class TrafficCheck(Scratch):
    """check_traffic on a hand-made outcome: arrived, arrived twice, lost by
    the mailer, missing."""

    def test_outcomes_are_told_apart(self):
        make_network(self.dir, "line", 2)
        nodes = read_network(self.dir)
        received = nodes[1].received
        os.makedirs(received)
        items = [Traffic("file", 1, "node1", "node2", f"cx{k}.bin", bytes([k]) * 50)
                 for k in range(4)]
        for name, data in (("cx0.bin", items[0].data), ("cx1.bin", items[1].data),
                           ("cx1.bin-1", items[1].data)):
            with open(os.path.join(received, name), "wb") as f:
                f.write(data)
        sim = types.SimpleNamespace(nodes=nodes, traffic=items, dir=self.dir,
                                    lost=[(3, "node1", "node2", "rif1.rif", items[2].data + b"!")],
                                    node=lambda name: next(n for n in nodes if n.name == name))
        check = check_traffic(sim)
        self.assertEqual([i.copies for i in items], [1, 2, 0, 0])
        self.assertTrue(items[2].lost_by_mailer)
        self.assertIn("1 lost by the mailer", check.summary)
        self.assertIn("1 duplicates", check.summary)
        self.assertFalse(check.ok, "cx3 is missing")
        self.assertEqual([d.split(";")[0] for d in check.details if "MISSING" in d],
                         ["MISSING file cx3.bin node1 -> node2 (round 1)"])


@unittest.skipUnless(os.path.exists(FAKETIME_LIB), "libfaketime is missing")
class ThirtyNodesUnderEveryFault(unittest.TestCase):
    """One chaos run shared by the checks below: 30 nodes of a random
    topology, every fault (links taken away with "vask off"), 30 rounds of
    faults with traffic, then healing and a quiet week."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vask_chaos_")
        plan = FaultPlan(**vars(ALL))
        plan.flap_mode = "off"
        cls.result = run_chaos(Settings(cls.dir, "random", 30, seed=3, plan=plan,
                                        fault_vask=FAULT_VASK))
        cls.checks = {c.name: c for c in cls.result.checks}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def assert_check(self, name):
        check = self.checks[name]
        self.assertTrue(check.ok, f"{check.summary}\n" + "\n".join(check.details[:20]))

    def test_faults_happened(self):
        figures = self.result.figures
        for name in ("files lost by the mailer", "files delivered twice", "files delayed",
                     "vask runs killed"):
            self.assertGreater(figures[name], 0, name)
        for kind in ("flap", "crash", "partition"):
            self.assertIn(kind, figures["events"])

    def test_routes_are_whole_after_healing(self):
        self.assertTrue(self.result.figures["healed"])
        self.assert_check("routes whole")

    def test_same_hop_counts_as_the_fault_free_twin(self):
        self.assert_check("same routes as the fault-free twin")

    def test_directories_stay_bounded(self):
        # The inbound and out/ end empty: no bundle a killed run was zipping
        # (out/riz?????.riz.tmp) stays behind.
        self.assert_check("bounded directories")

    def test_no_error_line_that_the_faults_do_not_explain(self):
        self.assert_check("error lines")

    def test_nothing_sent_vanishes(self):
        # Every item arrived, or the mailer lost it, or vask send refused it,
        # or a copy still lies somewhere in the network (held/ above all).
        for item in self.result.traffic:
            with self.subTest(item=item.name):
                self.assertTrue(item.copies or item.lost_by_mailer or item.refused
                                or item.found_in, f"{item.kind} {item.source} -> {item.target}")
        self.assertEqual([i.name for i in self.result.traffic if i.changed], [])

    def test_every_item_arrives_unless_the_mailer_lost_it(self):
        # Routed files bounce on transient loops while links go and come back;
        # none may stay held once the routes are whole again.
        self.assert_check("delivery")


if __name__ == "__main__":
    unittest.main()
