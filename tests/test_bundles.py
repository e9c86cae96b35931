"""RIP bundles packed and read in-process (no ZIPCMD or UNZIPCMD in vask.cfg)
against the real zip and unzip: either side reads what the other made, and
a node with the external programs exchanges routes with one without."""
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from vasknode import flow_lines, make_node, rip_text
from test_routed_files import carry

EXTERNAL = ("ZIPCMD zip -mj1", "UNZIPCMD unzip -Cjn")


class Bundles(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="vask_bundles_")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def node(self, address, links, *extra):
        n = make_node(address, links, [], *extra)
        self.addCleanup(n.cleanup)
        return n

    def test_bundle_made_in_process_is_unpacked_by_unzip(self):
        b = self.node("2:5020/2", ["2:5020/1", "2:5020/3"])
        b.write("inbound/rip00001.rip", rip_text(frm="2:5020/1", to="2:5020/2", ad="2:5020/7",
                                                 creator="2:5020/7", path=["2:5020/1"]))
        r = b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("adding:", r.stdout + r.stderr, "no zip program was run")
        [line] = flow_lines(b, "139c0003.dlo")
        self.assertRegex(line, r"/out/riz\d{5}\.riz$")
        self.assertTrue(all(n.endswith(".riz") for n in os.listdir(b.path("out"))),
                        "no RIP file of its own is written")
        u = subprocess.run(["unzip", "-Cjn", line[1:], "ri*.ri?", "-d", self.scratch],
                           capture_output=True, text=True)
        self.assertEqual(u.returncode, 0, u.stdout + u.stderr)
        [member] = os.listdir(self.scratch)
        self.assertRegex(member, r"^rip\d{5}\.rip$")
        with open(os.path.join(self.scratch, member)) as f:
            text = f.read()
        self.assertIn("type AD\n", text)
        self.assertIn("ad 2:5020/7.0@fidonet\n", text)
        self.assertIn("to 2:5020/3.0@fidonet\n", text)

    def test_bundle_made_by_zip_is_read_in_process(self):
        b = self.node("2:5020/2", ["2:5020/1", "2:5020/3"])
        for n, ad in enumerate(("2:5020/7", "2:5020/8"), 1):
            with open(os.path.join(self.scratch, f"RIP0000{n}.RIP"), "w") as f:
                f.write(rip_text(frm="2:5020/1", to="2:5020/2", ad=ad, creator=ad,
                                 path=["2:5020/1"]))
        z = subprocess.run("zip -mj1 " + b.path("inbound", "riz00001.riz") + " *.RIP",
                           shell=True, cwd=self.scratch, capture_output=True, text=True)
        self.assertEqual(z.returncode, 0, z.stderr)
        r = b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        base = b.read("RIP_Base")
        self.assertIn("2:5020/7.0@fidonet 2:5020/1.0@fidonet", base)
        self.assertIn("2:5020/8.0@fidonet 2:5020/1.0@fidonet", base)
        self.assertEqual(os.listdir(b.path("inbound")), [])

    def test_nodes_with_and_without_the_external_programs_exchange_routes(self):
        a = self.node("2:5020/1", ["2:5020/2"], *EXTERNAL)
        b = self.node("2:5020/2", ["2:5020/1"])
        for n in (a, b):
            os.remove(n.path("Announce.Tim"))  # both announce themselves
        ra = a.run()
        self.assertIn("adding:", ra.stdout + ra.stderr, "A runs zip")
        b.run()
        carry(a, "139c0002.dlo", b)
        carry(b, "139c0001.dlo", a)
        for n, other in ((a, "2:5020/2"), (b, "2:5020/1")):
            r = n.run()
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertNotIn("Error", r.stderr)
            self.assertIn(f"{other}.0@fidonet {other}.0@fidonet", n.read("RIP_Base"))

    def test_bundles_whose_members_share_a_name_are_all_stored_in_one_pass(self):
        """Forty bundles each holding rip00001.rip: past the checkpoint of the
        21st scan the handled member's name is free again on disk, and a later
        member moved in under it must still be handled in the same pass."""
        for extra in ((), ("UNZIPCMD unzip -Cjn",)):
            with self.subTest(extra=extra):
                b = self.node("2:5020/2", ["2:5020/1"], *extra)
                for n in range(1, 41):
                    with zipfile.ZipFile(b.path("inbound", f"riz{n:05d}.riz"), "w") as z:
                        z.writestr("rip00001.rip", rip_text(
                            frm="2:5020/1", to="2:5020/2", ad=f"2:5030/{n}",
                            creator=f"2:5030/{n}", path=["2:5020/1"]))
                r = b.run()
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertNotIn("Error", r.stderr)
                stored = {line.split()[0] for line in b.read("RIP_Base").splitlines()}
                self.assertEqual(stored, {f"2:5030/{n}.0@fidonet" for n in range(1, 41)})
                self.assertEqual(os.listdir(b.path("inbound")), [])


if __name__ == "__main__":
    unittest.main()
