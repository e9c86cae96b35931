"""Hostile input to the readers: oversized RIPs, bad configuration lines,
missing directories and control characters in what is shown."""
import os
import subprocess
import time
import unittest
import zipfile

from vasknode import VASK, basic_config, linked_node, rip_text
from test_routing import A, B, hub


def run_raw(node):
    """Runs vask in the node; its standard error as bytes, untranslated."""
    r = subprocess.run([VASK], cwd=node.dir, env=dict(os.environ, TZ="UTC"),
                       capture_output=True, timeout=60)
    return r.stderr


def write_bytes(node, name, data):
    with open(node.path(name), "wb") as f:
        f.write(data)


class OversizedRips(unittest.TestCase):
    def setUp(self):
        self.b = hub()
        self.b.write("RIP_Base", "")

    def tearDown(self):
        self.b.cleanup()

    def test_a_2_mib_rip_is_refused_unread_and_kept_while_the_run_goes_on(self):
        big = b"\n" * (2 * 1024 * 1024)
        write_bytes(self.b, "inbound/rip00001.rip", big)
        self.b.write("inbound/rip00002.rip",
                     rip_text(frm=A, to=B, ad="2:5030/1", creator="2:5030/1",
                              path=[A], seenby=[A]))
        r = self.b.run()
        self.assertIn("Error: rip::load: RIP too large (inbound/rip00001.rip)\n", r.stderr)
        self.assertEqual(os.path.getsize(self.b.path("inbound/rip00001.rip")), len(big))
        self.assertFalse(self.b.exists("inbound/rip00002.rip"), r.stderr)
        self.assertIn("2:5030/1.0@fidonet", self.b.read("RIP_Base"))

    def test_a_bundled_rip_of_50_mib_of_line_ends_costs_no_time(self):
        with zipfile.ZipFile(self.b.path("inbound/riz00001.riz"), "w",
                             zipfile.ZIP_DEFLATED) as z:
            z.writestr("rip00001.rip", b"\n" * (50 * 1024 * 1024))
        self.assertLess(os.path.getsize(self.b.path("inbound/riz00001.riz")), 100 * 1024)
        started = time.monotonic()
        r = self.b.run()
        self.assertLess(time.monotonic() - started, 30, r.stderr)
        self.assertIn("Error: rip::load: RIP too large (inbound/rip00001.rip)\n", r.stderr)
        self.assertTrue(self.b.exists("inbound/rip00001.rip"))
        again = self.b.run()
        self.assertIn("RIP too large", again.stderr)

    def test_a_rip_of_line_ends_under_the_size_limit_has_too_many_lines(self):
        write_bytes(self.b, "inbound/rip00001.rip", b"\n" * 5000)
        r = self.b.run()
        self.assertIn("Error: rip::load: RIP has too many lines (inbound/rip00001.rip)\n",
                      r.stderr)
        self.assertTrue(self.b.exists("inbound/rip00001.rip"))


class MessagesNameTheirPlace(unittest.TestCase):
    def test_a_missing_inbound_is_named(self):
        n = linked_node(basic_config("2:5020/2", "INBOUND nowhere"), "2:5020/2 2:5020/1\n",
                        stamps=())
        self.addCleanup(n.cleanup)
        r = n.run()
        self.assertIn("Error: filer::do_restart: FindFirst error (2: No such file or directory, nowhere)\n", r.stderr)

    def test_a_bad_links_cfg_line_names_the_file_and_the_line(self):
        b = hub()
        self.addCleanup(b.cleanup)
        b.write("links.cfg", "; our links\n2:5020/2 2:5020/1 IN +\n")
        r = b.run()
        self.assertRegex(r.stderr, r"Error: addr::addr\( string \): Invalid argument "
                         r"\(Invalid address  at \./links\.cfg:2\)\n"
                         r"Unhandled exception, VASK stopped\.\n")
        self.assertNotEqual(r.returncode, 0)


class ControlCharactersAreShownEscaped(unittest.TestCase):
    def setUp(self):
        self.b = hub()
        self.b.write("RIP_Base", "")

    def tearDown(self):
        self.b.cleanup()

    def test_a_rip_of_carriage_returns_only(self):
        write_bytes(self.b, "inbound/rip00001.rip", b"\r" * 250000)
        write_bytes(self.b, "inbound/rip00002.rip", b"\r" * 150)
        err = run_raw(self.b)
        self.assertNotIn(b"\r", err)
        self.assertIn(b"Error: rip::load: RIP has too many lines (inbound/rip00001.rip)\n", err)
        self.assertIn(b"Error: rip::load: Incomplete RIP (inbound/rip00002.rip)\n", err)
        self.assertTrue(self.b.exists("inbound/rip00001.rip"))

    def test_a_type_of_carriage_returns_and_escapes(self):
        text = rip_text(frm=A, to=B, ad="2:5030/1").replace("type AD", "type \r\r\x1b[2JX")
        write_bytes(self.b, "inbound/rip00001.rip", text.encode())
        err = run_raw(self.b)
        self.assertNotIn(b"\r", err)
        self.assertNotIn(b"\x1b", err)
        self.assertIn(b"Error: Unknown RIP type: \\r\\r\\x1b[2JX\n", err)

    def test_a_bad_base_line_is_quoted_short_and_escaped(self):
        self.b.write("RIP_Base", "\x1b[2J" + "y" * 500 + " 2:5020/7 0/0/0\n")
        err = run_raw(self.b)
        self.assertIn(b"Error: base::add: Base format incorrect (\\x1b[2J" + b"y" * 76 +
                      b"... at ./RIP_Base:1)\n", err)


if __name__ == "__main__":
    unittest.main()
