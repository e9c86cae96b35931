"""RIFs from far nodes: what any node of the network can send is never taken
for the node's own input, never stuck, never sent twice, never lost."""
import os
import struct
import unittest

from vasknode import flow_lines, make_node, rip_text, route, stored_message
from test_routed_files import carry

A, B, C = "2:5020/1.0@fidonet", "2:5020/2.0@fidonet", "2:5020/3.0@fidonet"


def record(letter, text):
    data = text.encode() + b"\0"
    return struct.pack("<i", len(data) + 1) + letter.encode() + data


def rif_bytes(carried, to, type_="File", name="x.bin", path=(A,)):
    """A RIF as a node of the network makes one."""
    tail = (record("!", "I=AM=RIF!") + (record("N", name) if type_ == "File" else b"") +
            record("F", path[0]) + record("T", to) + record("Y", type_) +
            record("C", "1700000000") + b"".join(record("P", p) for p in path))
    return carried + tail + struct.pack("<i", len(carried))


class FarNodes(unittest.TestCase):
    """A (2:5020/1) and C (2:5020/3) linked directly; B is a far node."""

    def setUp(self):
        self.a = make_node("2:5020/1", ["2:5020/3"], [route("2:5020/3.*@fidonet", C)])
        self.c = make_node("2:5020/3", ["2:5020/1"],
                           [route("2:5020/1.*@fidonet", A), route("2:5020/9.*@fidonet", A)])

    def tearDown(self):
        self.a.cleanup()
        self.c.cleanup()

    def send(self, name, data, *words):
        with open(self.a.path(name), "wb") as f:
            f.write(data)
        r = self.a.run("send", *words, name, "2:5020/3")
        self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def test_files_that_look_like_the_nodes_own_input_change_nothing(self):
        loss = rip_text("OFF", frm=A, to=C, off="*:*/*@*", path=[A], seenby=[A]).encode()
        forged = {"rip11111.rip": loss, "x.ad": b"2:5020/3.5\n", "x.ap": b"+ *:*/*\n",
                  "forged.pkt": b"\x02\x00" * 29, "unpack.tmp": b"x"}
        for name, data in forged.items():
            self.send(name, data)
        base_before = self.c.read("RIP_Base")
        carry(self.a, "139c0003.dlo", self.c)
        r = self.c.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        self.assertNotIn("Lost all routes", r.stderr)
        self.assertEqual(sorted(os.listdir(self.c.path("received"))), sorted(forged))
        for name, data in forged.items():
            with open(self.c.path("received", name), "rb") as f:
                self.assertEqual(f.read(), data, name)
        self.assertEqual(os.listdir(self.c.path("inbound")), [])
        self.assertEqual(self.c.read("RIP_Base"), base_before)
        self.assertFalse(self.c.exists("x.ad") or self.c.exists("rip11111.rip"))

    def test_a_second_file_of_a_taken_name_arrives_under_a_new_name(self):
        for data in (b"first", b"second", b"third"):
            self.send("report.txt", data)
            carry(self.a, "139c0003.dlo", self.c)
            r = self.c.run()
            self.assertNotIn("Error", r.stderr)
        self.assertIn("*** File ./received/report.txt exists, inbound/", r.stderr)
        self.assertIn(" is received as ./received/report.2.txt\n", r.stderr)
        got = {}
        for name in os.listdir(self.c.path("received")):
            with open(self.c.path("received", name), "rb") as f:
                got[name] = f.read()
        self.assertEqual(got, {"report.txt": b"first", "report.1.txt": b"second",
                               "report.2.txt": b"third"})
        history = os.getxattr(self.c.path("received", "report.1.txt"), "user..HISTORY")
        self.assertIn(b"Sent as report.txt", history)
        self.assertEqual(os.listdir(self.c.path("inbound")), [])

    def test_send_refuses_what_can_never_arrive(self):
        self.a.write("a\tb.txt", "tab")
        self.a.write("ok.txt", "fine")
        for words, error in ((("a\tb.txt", "2:5020/3"), "Unusable file name: a?b.txt"),
                             (("ok.txt", "2:5020/1"), "Can't send to this node's own address"),
                             (("ok.txt", "2:5020/1.4"), "Can't send to this node's own address")):
            r = self.a.run("send", *words)
            self.assertEqual(r.returncode & 2, 2, r.stderr)
            self.assertIn("Error: send_file: " + error, r.stderr)
        self.assertFalse(self.a.exists("routed") and os.listdir(self.a.path("routed")))
        self.assertEqual(os.listdir(self.a.path("outbound")) if self.a.exists("outbound") else [],
                         [])

    def test_a_failed_delivery_is_retried_by_a_later_run(self):
        os.makedirs(self.a.path("outbound", "139c0003.dlo"))  # the flow file cannot be written
        with open(self.a.path("doc.txt"), "wb") as f:
            f.write(b"payload")
        r = self.a.run("send", "-kill", "doc.txt", "2:5020/3")
        self.assertEqual(r.returncode & 2, 2, r.stderr)
        self.assertIn("waits for the next run", r.stderr)
        [made] = os.listdir(self.a.path("routed"))
        self.assertTrue(made.endswith(".rif"))
        self.assertIn(made, self.a.read("Attach.Pnd"))
        os.rmdir(self.a.path("outbound", "139c0003.dlo"))
        r = self.a.run()
        self.assertNotIn("Error", r.stderr)
        self.assertEqual(flow_lines(self.a, "139c0003.dlo"),
                         ["^" + os.path.join(self.a.dir, "routed", made)])
        carry(self.a, "139c0003.dlo", self.c)
        self.c.run()
        with open(self.c.path("received", "doc.txt"), "rb") as f:
            self.assertEqual(f.read(), b"payload")
        r = self.a.run()
        self.assertEqual(flow_lines(self.a, "139c0003.dlo"), [], "attached once")

    def test_a_short_mail_rif_is_named_and_leaves_no_scratch_file(self):
        data = rif_bytes(b"short", C, type_="Mail")
        with open(self.c.path("inbound", "rif00001.rif"), "wb") as f:
            f.write(data)
        for _ in range(2):
            r = self.c.run()
            self.assertIn("Error: get_header: Can't read *.msg header", r.stderr)
            self.assertIn("inbound/rif00001.rif)\n", r.stderr)
            self.assertIn("RIFs:   0 total", r.stderr)
        self.assertEqual(os.listdir(self.c.path("mail")), [])
        with open(self.c.path("inbound", "rif00001.rif"), "rb") as f:
            self.assertEqual(f.read(), data)

    def test_a_looping_rif_is_held_and_counted(self):
        path = (B, A, C, A, C, A, C)  # C has passed it on three times
        data = rif_bytes(b"loop", "2:5020/9", path=path)
        with open(self.c.path("inbound", "rif00002.rif"), "wb") as f:
            f.write(data)
        r = self.c.run()
        self.assertIn("Error: Rif inbound/rif00002.rif for 2:5020/9.0@fidonet goes round in a "
                      "loop, held as ./held/rif00002.rif; path: " + " ".join(path), r.stderr)
        self.assertIn("RIFs:   1 total,   0 for us,   0 forwarded,   1 held", r.stderr)
        with open(self.c.path("held", "rif00002.rif"), "rb") as f:
            self.assertEqual(f.read(), data)
        self.assertEqual(flow_lines(self.c, "139c0001.dlo"), [])
        r = self.c.run()
        self.assertNotIn("rif00002", r.stderr, "it waits quietly while its route loops")
        # The way to 2:5020/9 changes: the RIF goes on from where it was held.
        self.c.write("links.cfg", self.c.read("links.cfg") + "2:5020/3 2:5020/4\n")
        self.c.write("RIP_Base", route("2:5020/1.*@fidonet", A) +
                     route("2:5020/9.*@fidonet", "2:5020/4.0@fidonet"))
        r = self.c.run()
        self.assertIn("*** Held rif ./held/rif00002.rif for 2:5020/9.0@fidonet goes on: its "
                      "route changed\n", r.stderr)
        self.assertEqual(flow_lines(self.c, "139c0004.dlo"),
                         ["^" + os.path.join(self.c.dir, "routed", "rif00002.rif")])
        self.assertEqual(os.listdir(self.c.path("held")), [])

    def test_passes_that_went_another_way_are_no_loop(self):
        path = (B, C, A, C, "2:5020/4.0@fidonet", C, A)  # once to A, as the route goes now
        with open(self.c.path("inbound", "rif00002.rif"), "wb") as f:
            f.write(rif_bytes(b"loop", "2:5020/9", path=path))
        r = self.c.run()
        self.assertNotIn("loop", r.stderr)
        self.assertEqual(len(flow_lines(self.c, "139c0001.dlo")), 1)

    def test_a_relayed_rif_whose_name_holds_a_control_character_is_refused_unchanged(self):
        data = rif_bytes(b"odd name", "2:5020/9")
        name = "rif\x01001.rif"
        with open(self.c.path("inbound", name), "wb") as f:
            f.write(data)
        r = self.c.run()
        self.assertIn("Error: process_rif: Unusable RIF file name (inbound/rif\\x01001.rif)",
                      r.stderr)
        with open(self.c.path("inbound", name), "rb") as f:
            self.assertEqual(f.read(), data)
        self.assertFalse(self.c.exists("Attach.Pnd"))
        self.assertEqual(flow_lines(self.c, "139c0001.dlo"), [])

    def test_a_received_files_directory_with_another_role_is_refused(self):
        for setting in ("inbound", ".", "mail", "outbound", "./outbound/sub"):
            cfg = self.c.read("vask.cfg")
            self.c.write("vask.cfg", cfg + f"RECEIVED {setting}\n")
            r = self.c.run()
            self.assertEqual(r.returncode, 16, r.stderr)
            self.assertIn("Exception in parse_config: RECEIVED may not be", r.stderr)
            self.assertFalse(self.c.exists("TheVask.!!!"))
            self.c.write("vask.cfg", cfg)


if __name__ == "__main__":
    unittest.main()
