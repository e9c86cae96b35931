"""Numbers out of range, from the command line, the configuration, RIPs and
the node's own files: refused with a message naming them, never wrapped."""
import os
import time
import unittest

from vasknode import Node, basic_config, rip_text
from test_routing import A, B, C, hub


def base_line(dest, via, stamp=None):
    stamp = int(time.time()) if stamp is None else stamp
    return f"{dest} {via} 0/0/0 0:0:1 1 {stamp} + - !\n"


def outbound_files(node):
    full = node.path("outbound")
    return sorted(os.listdir(full)) if os.path.isdir(full) else []


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.b = hub()

    def tearDown(self):
        self.b.cleanup()

    def test_off_for_a_node_number_beyond_65535_removes_nothing(self):
        # 99999999999999999999 must not turn into the wildcard of 2:5020/*.
        base = base_line("2:5020/9.0@fidonet", A) + base_line("2:5020/*.0@fidonet", C)
        self.b.write("RIP_Base", base)
        r = self.b.run("off", "2:5020/99999999999999999999")
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("Error: Off failed\n"
                      "Error: aatoi: Invalid argument "
                      "(Number out of range in 99999999999999999999)\n", r.stderr)
        self.assertNotIn("Broadcasting off", r.stderr)
        self.assertNotIn("Removing route", r.stderr)
        self.assertEqual(self.b.read("RIP_Base"), base)
        self.assertEqual(outbound_files(self.b), [])


class Configuration(unittest.TestCase):
    def test_an_own_address_beyond_65535_is_a_configuration_error(self):
        # 4294967295 would otherwise wrap to -1, the wildcard.
        for address, number in (("2:5020/4294967295", "4294967295"),
                                ("99999999999:1/1", "99999999999"),
                                ("2:5020/1.65536", "65536")):
            node = Node(basic_config(address))
            r = node.run()
            node.cleanup()
            self.assertEqual(r.returncode, 16, r.stderr)
            self.assertIn("Setup loader failed\nException in aatoi: Invalid argument "
                          f"(Number out of range in {number} at vask.cfg:1)\n", r.stderr)

    def test_a_link_address_beyond_65535_is_no_link(self):
        # 2:5020/4294967297 would otherwise wrap to the link 2:5020/1.
        b = hub()
        b.write("links.cfg", "2:5020/2 2:5020/4294967297\n2:5020/2 2:5020/3\n")
        r = b.run()
        dat = b.read("links.dat")
        b.cleanup()
        self.assertEqual(r.returncode, 16, r.stderr)
        self.assertIn("Error: aatoi: Invalid argument (Number out of range in 4294967297",
                      r.stderr)
        self.assertNotIn(A, dat)

    def test_dbtimeout_that_does_not_fit_keeps_the_default(self):
        # Wrapped, 3000000000 was negative: a route one second old timed out.
        b = hub("DBTIMEOUT 3000000000")
        b.write("RIP_Base", base_line("2:5020/52.0@fidonet", C, int(time.time()) - 1))
        b.write("inbound/rip00001.rip",
                rip_text(frm=A, to=B, ad="2:5020/*", path=[A], seenby=[A]))
        r = b.run()
        base = b.read("RIP_Base")
        b.cleanup()
        self.assertIn("Error: Value (3000000000) of numeric option (DBTIMEOUT) "
                      "is out of range, ignored at vask.cfg:7\n", r.stderr)
        self.assertNotIn("timed out\n", r.stderr.replace("0 timed out", ""))
        self.assertIn(f"2:5020/52.0@fidonet {C}", base)

    def test_periods_that_do_not_fit_or_are_not_positive_keep_the_default(self):
        b = hub("ANNOUNCEPERIOD 999999999999999999d", "PINGPERIOD -1")
        r = b.run()
        b.cleanup()
        self.assertIn("Error: Value (999999999999999999d) of period option (ANNOUNCEPERIOD) "
                      "is out of range, default assumed at vask.cfg:7\n", r.stderr)
        self.assertIn("Error: Value (-1) of period option (PINGPERIOD) "
                      "is out of range, default assumed at vask.cfg:8\n", r.stderr)
        # Fresh stamps and the default periods: neither is due.
        self.assertNotIn("Initiating regular", r.stderr)

    def test_cmdlimit_that_does_not_fit_is_out_of_range(self):
        b = hub("CMDLIMIT 99999999999999999999")
        r = b.run()
        b.cleanup()
        self.assertIn("Error: Value (99999999999999999999) of numeric option (CMDLIMIT) "
                      "is out of range, ignored at vask.cfg:7\n", r.stderr)
        self.assertNotIn("CMDLIMIT < 100", r.stderr)


class Files(unittest.TestCase):
    def setUp(self):
        self.b = hub()

    def tearDown(self):
        self.b.cleanup()

    def test_rip_created_in_a_year_out_of_range_stays_with_an_error(self):
        text = rip_text(frm=A, to=B, ad="2:5030/5", path=[A], seenby=[A])
        lines = [line if not line.startswith("created ") else "created 1/1/-2147483648 0:0:0"
                 for line in text.splitlines()]
        self.b.write("inbound/rip00001.rip", "\n".join(lines) + "\n")
        r = self.b.run()
        self.assertIn("RIP date format incorrect (1/1/-2147483648 0:0:0", r.stderr)
        self.assertTrue(self.b.exists("inbound/rip00001.rip"), r.stderr)
        self.assertNotIn("2:5030/5", self.b.read("RIP_Base"))
        self.assertEqual(outbound_files(self.b), [])

    def test_base_line_with_a_stamp_out_of_range_is_reported(self):
        self.b.write("RIP_Base", base_line("2:5030/1.0@fidonet", A, -9223372036854775808) +
                     base_line("2:5030/2.0@fidonet", A))
        r = self.b.run()
        self.assertIn("Error: base::add: Base stamp format incorrect (2:5030/1.0@fidonet",
                      r.stderr)
        self.assertIn("2:5030/2.0@fidonet", self.b.read("RIP_Base"))

    def test_ping_stamp_out_of_range_counts_as_no_number(self):
        # Held at the largest number it overflowed "now > stamp + period".
        self.b.write("Ping.Tim", "99999999999999999999")
        r = self.b.run()
        self.assertNotIn("Initiating regular pinging", r.stderr)
        self.assertNotIn("Pinging...", r.stderr)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_hop_modifier_beyond_65535_refuses_the_line(self):
        self.b.write("Announce.Tim", "0")
        self.b.write("net.ad", "2:5030/* &99999999999999999999\n2:5031/* &7\n")
        self.b.write("vask.cfg", self.b.read("vask.cfg") + "ANNOUNCEFROMADFILES yes\n")
        r = self.b.run()
        self.assertIn("Error: Can't announce for 2:5030/* &99999999999999999999\n"
                      "Error: announce_line: Hops out of range (&99999999999999999999", r.stderr)
        base = self.b.read("RIP_Base")
        self.assertNotIn("2:5030/*", base)
        self.assertIn("2:5031/*.0@fidonet 2:5020/2.0@fidonet 0/0/0 0:0:0 7 ", base)


if __name__ == "__main__":
    unittest.main()
