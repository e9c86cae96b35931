"""vask ping with two links: one bundle per link in DIR/out holding that
link's PING RIP, attached in the Binkley-style outbound; with a failing
ZIPCMD the RIP files are attached one by one instead."""
import os
import re
import time
import unittest
import zipfile

from vasknode import basic_config, linked_node

LINKS_CFG = ("2:5020/1 2:5020/100\n"
             "2:5020/2 2:5030/7 OUT -2:*\n")  # OUT rules do not stop PINGs
FLOW_100 = "bink/outbound/139c0064.dlo"       # 2:5020/100
FLOW_7 = "bink/outbound/13a60007.dlo"         # 2:5030/7


def rip_fields(text):
    """The keyword/value lines of a RIP as a dict (first value wins)."""
    fields = {}
    for line in text.splitlines():
        key, _, value = line.partition(" ")
        fields.setdefault(key, value)
    return fields


class Ping(unittest.TestCase):
    def make_node(self, *extra):
        # A fresh announcement stamp keeps the run from announcing, so the
        # only RIPs for the links are the PINGs.
        node = linked_node(basic_config("2:5020/1", "AKA 2:5020/2", "BINKOUTBOUND bink",
                                        "BINKOUTBOUNDDEFAULT outbound", *extra),
                           LINKS_CFG, stamps=("Announce.Tim",))
        self.addCleanup(node.cleanup)
        return node

    def attached(self, node, flow):
        """The files named by a flow list; each line is '^' + absolute name."""
        lines = node.read(flow).splitlines()
        for line in lines:
            self.assertTrue(line.startswith("^" + node.dir + "/out/"), line)
        return [line[1:] for line in lines]

    def check_ping(self, text, own, link):
        fields = rip_fields(text)
        self.assertEqual(fields["type"], "PING")
        self.assertEqual(fields["from"], own + ".0@fidonet")
        self.assertEqual(fields["to"], link + ".0@fidonet")
        self.assertEqual(fields["creator"], "2:5020/1.0@fidonet")

    def test_each_link_gets_one_bundle_with_its_ping(self):
        node = self.make_node()
        r = node.run("ping")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("*!* Pinging...\n", r.stderr)
        out = sorted(os.listdir(node.path("out")))
        self.assertEqual(len(out), 2, out)
        self.assertTrue(all(re.fullmatch(r"riz\d{5}\.riz", name) for name in out), out)

        for flow, own, link in ((FLOW_100, "2:5020/1", "2:5020/100"),
                                (FLOW_7, "2:5020/2", "2:5030/7")):
            bundles = self.attached(node, flow)
            self.assertEqual(len(bundles), 1, bundles)
            self.assertRegex(bundles[0], r"/out/riz\d{5}\.riz$")
            with zipfile.ZipFile(bundles[0]) as bundle:
                members = bundle.namelist()
                self.assertEqual(len(members), 1, members)
                self.assertRegex(members[0], r"^rip\d{5}\.rip$")
                self.check_ping(bundle.read(members[0]).decode(), own, link)

        stamp = int(node.read("Ping.Tim"))
        self.assertLessEqual(abs(stamp - time.time()), 60)
        self.assertEqual(len(node.read("links.dat").splitlines()), 2)

    def test_failing_zip_attaches_the_rip_files_one_by_one(self):
        node = self.make_node("ZIPCMD false")
        r = node.run("ping")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.count("Error: Unable to zip, sending unzipped rips\n"), 2,
                         r.stderr)
        for flow, own, link in ((FLOW_100, "2:5020/1", "2:5020/100"),
                                (FLOW_7, "2:5020/2", "2:5030/7")):
            files = self.attached(node, flow)
            self.assertEqual(len(files), 1, files)
            self.assertRegex(files[0], r"/out/rip\d{5}\.rip$")
            with open(files[0]) as f:
                self.check_ping(f.read(), own, link)
        # No bundle is attached, and none is left behind.
        self.assertEqual([n for n in os.listdir(node.path("out")) if n.endswith(".riz")], [])

    def test_schedule_pings_on_the_first_run_and_then_waits_for_the_period(self):
        node = self.make_node()
        first = node.run("scan")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("Warning: No ping time stamp found. Running for the first time?\n",
                      first.stderr)
        self.assertIn("*!* Pinging...\n", first.stderr)
        second = node.run("scan")
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertNotIn("Pinging...", second.stderr)
        self.assertEqual(len(self.attached(node, FLOW_100)), 1)


if __name__ == "__main__":
    unittest.main()
