"""The route include file across runs: a write that fails leaves the old file
whole, and a pass writes the file again when it is missing or when the
settings that shape it have changed."""
import os
import resource
import signal
import subprocess
import time
import unittest

from vasknode import VASK, make_node, rip_text, route

A = "2:5020/1.0@fidonet"
PREFIX = "".join(f"; route file head, line {n:03d} {'.' * 40}\n" for n in range(100))
LINE_5030 = "2:5020/1@fidonet 2:5030/All.All@fidonet\n"


def hub(*extra):
    """Node 2:5020/2 with the link 2:5020/1 and a route through it."""
    return make_node("2:5020/2", ["2:5020/1"], [route("2:5030/*.*@fidonet", A)], *extra)


def run_with_file_size_limit(node, limit):
    """vask with no file it writes allowed past limit bytes, as on a full
    file system: writes beyond it fail with EFBIG (SIGXFSZ is ignored)."""
    def limit_files():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return subprocess.run([VASK], cwd=node.dir, env=dict(os.environ, TZ="UTC"),
                          capture_output=True, text=True, timeout=60, preexec_fn=limit_files)


class RouteFile(unittest.TestCase):
    def node(self, *extra):
        n = hub(*extra)
        self.addCleanup(n.cleanup)
        return n

    def test_a_failed_write_leaves_the_old_route_file_whole(self):
        b = self.node("ROUTEFILEPREF routes.pfx")
        b.write("routes.pfx", PREFIX)
        self.assertGreater(len(PREFIX), 4096)
        b.write("Routes.Chg", "")  # a saved base whose route file is still to be written
        r = b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        old = b.read("routes.inc")
        self.assertEqual(old, PREFIX + LINE_5030)

        b.write("inbound/rip00001.rip", rip_text(frm=A, to="2:5020/2", ad="2:5040/*",
                                                 creator="2:5040/*", path=[A]))
        r = run_with_file_size_limit(b, 4096)
        self.assertEqual(r.returncode, 64, r.stderr)
        self.assertIn("Error: Main processor failed\n", r.stderr)
        self.assertEqual(b.read("routes.inc"), old)
        self.assertTrue(b.exists("Routes.Chg"), "the route file is still to be written")
        self.assertEqual(sorted(n for n in os.listdir(b.dir) if n.startswith("routes.")),
                         ["routes.inc", "routes.pfx"])

        r = b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(b.read("routes.inc"),
                         PREFIX + LINE_5030 + "2:5020/1@fidonet 2:5040/All@fidonet\n")
        self.assertFalse(b.exists("Routes.Chg"))

    def test_a_plain_pass_writes_a_missing_or_outdated_route_file(self):
        b = self.node()
        r = b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(b.read("routes.inc"), LINE_5030, "missing, so written")

        b.write("routes.inc", "kept as it is\n")
        r = b.run()
        self.assertNotIn("Creating route file", r.stderr)
        self.assertEqual(b.read("routes.inc"), "kept as it is\n", "nothing changed")

        changes = [("ROUTELINE route %0 %1 ; 100%%", "route 2:5020/1@fidonet "
                    "2:5030/All.All@fidonet ; 100%\n"),
                   ("STRIPDOMAIN yes", "route 2:5020/1 2:5030/All.All ; 100%\n"),
                   ("POINTROUTING no", "route 2:5020/1 2:5030/All ; 100%\n")]
        for setting, expected in changes:
            with open(b.path("vask.cfg"), "a") as f:
                f.write(setting + "\n")
            r = b.run()
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(b.read("routes.inc"), expected, setting)

        os.remove(b.path("routes.inc"))
        b.run()
        self.assertEqual(b.read("routes.inc"), "route 2:5020/1 2:5030/All ; 100%\n")


if __name__ == "__main__":
    unittest.main()
