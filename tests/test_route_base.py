"""The route base file across a run: bad lines reported, the rest kept."""
import os
import time
import unittest

from vasknode import basic_config, linked_node, rip_text

GOOD = [
    "2:5030/*.0@fidonet 2:5020/7.0@fidonet 1/0/0 2:3:4 3 1700000000 +A,B -NA !",
    "2:5040/1.0@fidonet 2:5020/8.0@fidonet 0/0/0 0:5:12 1 100 + -RIF !X",
    "3:*/*.0@fidonet 2:5020/9.0@fidonet 0/0/0 0:0:0 9 5 + - !",
]
BAD = {
    "2:5050/1.0@fidonet 2:5020/7.0@fidonet 0/0/0 0:1:0": "Base format incorrect",
    "2:5050/2.0@fidonet 2:5020/7.0@fidonet 1/2 0:1:0 2 100 + - !": "Base date format incorrect",
    "2:5050/3.0@fidonet 2:5020/7.0@fidonet 0/0/0 0:1 2 100 + - !": "Base time format incorrect",
}


def quiet_node():
    """Node 2:5020/1 without links that is not due to announce or ping."""
    return linked_node(basic_config())


class RouteBase(unittest.TestCase):
    def setUp(self):
        self.node = quiet_node()

    def tearDown(self):
        self.node.cleanup()

    def test_bad_lines_are_reported_and_the_rest_is_saved_in_order(self):
        bad = list(BAD)
        original = "\n".join([
            "; routes learned so far",
            GOOD[0],
            "",
            bad[0],
            "   " + GOOD[1],
            bad[1],
            "   \t",
            bad[2],
            GOOD[2],
        ]) + "\n"
        self.node.write("RIP_Base", original)
        r = self.node.run("scan")
        self.assertEqual(r.returncode, 0, r.stderr)
        for (line, message), number in zip(BAD.items(), (4, 6, 8)):
            self.assertIn(f"Error: base::add: {message} ({line} at ./RIP_Base:{number})\n",
                          r.stderr)
        self.assertEqual(r.stderr.count("Error:"), 3, r.stderr)
        self.assertEqual(self.node.read("RIP_Base"), "\n".join(GOOD) + "\n")
        # Saved once (a base as its file is not written again): the backup
        # is the file as it was loaded.
        self.assertEqual(self.node.read("RIP_Base.Old"), original)
        self.assertFalse(self.node.exists("RIP_Base.Tmp"))
        # Nothing changed the routes; the route file is written as it was missing.
        self.assertEqual(self.node.read("routes.inc"), "2:5020/8@fidonet 2:5040/1@fidonet\n"
                         "2:5020/7@fidonet 2:5030/All@fidonet\n2:5020/9@fidonet 3:All/All@fidonet\n")

    def test_missing_base_shifts_the_backups_and_the_run_goes_on(self):
        self.node.write("RIP_Base.Old", GOOD[0] + "\n")
        self.node.write("RIP_Base.S0", GOOD[1] + "\n")
        r = self.node.run("scan")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Error: base::load(): Can't open base (2: No such file or directory)\n", r.stderr)
        self.assertEqual(self.node.read("RIP_Base.S0"), GOOD[0] + "\n")
        self.assertEqual(self.node.read("RIP_Base.S1"), GOOD[1] + "\n")
        self.assertEqual(self.node.read("RIP_Base"), "")
        self.assertFalse(self.node.exists("RIP_Base.S2"))

    def test_interrupted_save_is_picked_up_from_the_temporary_file(self):
        self.node.write("RIP_Base.Tmp", GOOD[2] + "\n")
        r = self.node.run("scan")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.node.read("RIP_Base"), GOOD[2] + "\n")
        self.assertFalse(os.path.exists(self.node.path("RIP_Base.Tmp")))

    def test_hand_written_base_is_saved_as_the_program_writes_it_and_ages(self):
        """A comment and a line without a stamp: the base is written in its
        saved form, so the route keeps the stamp of its first load and times
        out; were the line stamped afresh at every load it never would."""
        node = linked_node(basic_config("2:5020/1", "INBOUND inbound", "DBTIMEOUT 1"),
                           "2:5020/1 2:5020/8\n", dirs=("inbound",))
        self.addCleanup(node.cleanup)
        original = "; written by hand\n2:5030/*.0@fidonet 2:5020/7.0@fidonet 0/0/0 0:0:1 1\n"
        node.write("RIP_Base", original)
        before = int(time.time())
        r = node.run("scan")
        self.assertEqual(r.returncode, 0, r.stderr)
        saved = node.read("RIP_Base")
        words = saved.split(" ")
        self.assertEqual(" ".join(words[:5]), "2:5030/*.0@fidonet 2:5020/7.0@fidonet 0/0/0 0:0:1 1")
        self.assertTrue(before <= int(words[5]) <= time.time(), saved)
        self.assertEqual(words[6:], ["+", "-", "!\n"])
        self.assertEqual(node.read("RIP_Base.Old"), original)

        time.sleep(2.1)  # past DBTIMEOUT
        node.write("inbound/rip00001.rip", rip_text(
            frm="2:5020/8", to="2:5020/1", ad="2:5030/*", creator="2:5030/*", hops=5,
            path=["2:5020/8"]))
        r = node.run("scan")
        self.assertIn("Route (2:5030/*.0@fidonet > 2:5020/7.0@fidonet) timed out", r.stderr)
        self.assertIn("2:5030/*.0@fidonet 2:5020/8.0@fidonet ", node.read("RIP_Base"))


if __name__ == "__main__":
    unittest.main()
