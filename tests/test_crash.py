"""Crash safety of a processing pass: vask ended at every fault point of a
small pass, at eight of a busy hub's pass (with bundles in-process, and again
with zip and unzip), and at a few while the mailer keeps a link busy, and run
again must leave what one undisturbed pass leaves. The kills are exact: a
vask built with VASK_FAULTS ends itself at the fault point it is given."""
import os
import shutil
import tempfile
import unittest

import crash_harness
import crash_net
from crash_outcome import collect, compare

POINTS, BUSY_POINTS, SEED = 8, 3, 1


@unittest.skipIf(crash_harness.fault_build_missing(), crash_harness.fault_build_missing())
class CrashAndRerun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vask_crash_")
        cls.template = crash_net.build_template(cls.work)
        cls.ref = crash_harness.reference(cls.template, cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_reference_pass_did_all_the_work(self):
        out = self.ref.outcome
        links = len(crash_net.LINKS)
        ads = links * crash_net.ADS_PER_LINK
        self.assertEqual(len(out.routes), ads + len(crash_net.FAR))
        self.assertEqual(sum(out.files.values()), crash_net.FILES_FOR_HUB)
        # Every ad goes on to the three other links, next to the relayed RIFs.
        rips = sum(n for flow in out.attached.values() for k, n in flow.items() if k[0] == "RIP")
        self.assertEqual(rips, ads * (links - 1))
        rifs = sum(n for flow in out.attached.values() for k, n in flow.items() if k[0] == "RIF")
        self.assertEqual(rifs, crash_net.FILES_TO_RELAY + crash_net.MAIL_TO_RELAY +
                         crash_net.OUTGOING_MAIL + 1)
        self.assertEqual((out.leftovers, out.unpacked, out.errors, out.unattached_bundles),
                         ([], [], [], []))

    def test_a_kill_after_the_end_changes_nothing(self):
        point = crash_harness.crash_point(self.template, self.work, "after_end", None, self.ref)
        self.assertFalse(point.landed)
        self.assertEqual(point.diffs, [])

    def test_a_kill_at_every_point_of_a_small_pass_loses_nothing(self):
        work = os.path.join(self.work, "small")
        os.makedirs(work)
        small = crash_net.small_copy(self.template, work)
        ref = crash_harness.reference(small, work)
        self.assertGreater(ref.points, 20, "the small pass changes files")
        results = crash_harness.crash_at(small, work, ref, range(1, ref.points + 2))
        self.assertEqual([p.at for p in results if not p.landed], [ref.points + 1],
                         "every point but the one past the end ends the run")
        report = [line for p in results if p.diffs for line in crash_harness.describe(p)]
        self.assertEqual(report, [], "\n" + "\n".join(report))

    def test_planted_losses_are_found(self):
        node = os.path.join(self.work, "planted")
        shutil.copytree(self.ref.dir, node)
        self.addCleanup(shutil.rmtree, node, True)
        edit_lines(os.path.join(node, "RIP_Base"), lambda lines: lines[1:])
        os.remove(os.path.join(node, "received", "file000.bin"))
        edit_lines(os.path.join(node, "outbound", "139c0003.dlo"), lambda lines: lines[:-1])
        mail = os.path.join(node, "mail")
        received = max(os.listdir(mail), key=lambda n: int(n.split(".")[0]))
        shutil.copy(os.path.join(mail, received), os.path.join(mail, "999.msg"))
        with open(os.path.join(node, "riz00001.riz"), "w") as f:
            f.write("left over")
        bundle = sorted(os.listdir(os.path.join(node, "out")))[0]
        shutil.copy(os.path.join(node, "out", bundle), os.path.join(node, "out", "riz99999.riz"))
        diffs = "\n".join(compare(self.ref.outcome, collect(node, "Error: planted\n")))
        for kind in ("routes lost: 1", "received file missing: 1", "message twice: 1",
                     "input left behind: 1: riz00001.riz", "error in the rerun: 1",
                     "bundle left unattached: 1: out/riz99999.riz"):
            self.assertIn(kind, diffs)
        self.assertRegex(diffs, r"139c0003\.dlo: RI[PF] attachment lost: 1")

    def test_kills_lose_nothing(self):
        """In-process bundles (fixture above) and, for a longer pass with child
        processes to kill, the external zip and unzip."""
        work = os.path.join(self.work, "external")
        os.makedirs(work)
        external = crash_net.build_template(work, *crash_net.EXTERNAL_ZIP)
        runs = [(self.template, self.ref, self.work),
                (external, crash_harness.reference(external, work), work)]
        results = [p for template, ref, place in runs
                   for p in crash_harness.crash_points(template, place, ref, POINTS, SEED)]
        self.assertTrue(all(p.landed for p in results), "every kill lands on a running pass")
        report = [line for p in results if p.diffs for line in crash_harness.describe(p)]
        self.assertEqual(report, [], "\n" + "\n".join(report))

    def test_kills_while_the_mailer_keeps_a_link_busy_lose_nothing(self):
        """Most of such a pass is spent waiting for the busy link; a kill there
        leaves a bundle made but not attached, which the rerun must attach."""
        work = os.path.join(self.work, "busy")
        os.makedirs(work)
        busy = crash_net.busy_copy(self.template, work)
        ref = crash_harness.reference(busy, work)
        self.assertGreater(ref.waits, BUSY_POINTS, "the pass waits for the busy link")
        results = crash_harness.crash_points(busy, work, ref, BUSY_POINTS, SEED)
        self.assertTrue(all(p.landed for p in results), "every kill lands on a running pass")
        report = [line for p in results if p.diffs for line in crash_harness.describe(p)]
        self.assertEqual(report, [], "\n" + "\n".join(report))


def edit_lines(path, change):
    with open(path) as f:
        lines = f.readlines()
    with open(path, "w") as f:
        f.writelines(change(lines))


if __name__ == "__main__":
    unittest.main()
