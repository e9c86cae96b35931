"""The route base file across a run: bad lines reported, the rest kept."""
import os
import time
import unittest

from node import Node, basic_config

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
    node = Node(basic_config())
    node.write("links.cfg", "")
    node.write("links.dat", "")
    node.write("Announce.Tim", str(int(time.time())))
    node.write("Ping.Tim", str(int(time.time())))
    return node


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
        # Nothing changed the routes, so no route file is written.
        self.assertFalse(self.node.exists("routes.inc"))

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


if __name__ == "__main__":
    unittest.main()
