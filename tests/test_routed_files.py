"""Routed files and netmail across three node directories: A (2:5020/1) sends
to C (2:5020/3) through B (2:5020/2); the tests play the mailer between runs."""
import os
import shutil
import struct
import unittest

from vasknode import CRASH, FILE_ATTACHED, KILL_SENT, LOCAL, SENT, flow_lines, make_node, \
    route, stored_message

A, B, C = "2:5020/1.0@fidonet", "2:5020/2.0@fidonet", "2:5020/3.0@fidonet"


def carry(sender, flow, receiver):
    """The mailer: every file attached in sender's flow file arrives in the
    receiver's inbound, and leaves the sender."""
    attached = [line[1:] for line in flow_lines(sender, flow)]
    for name in attached:
        shutil.move(name, receiver.path("inbound", os.path.basename(name)))
    os.remove(sender.path("outbound", flow))
    return [os.path.basename(name) for name in attached]


def rif_records(data):
    """The records of a RIF's tail, as (letter, text) pairs."""
    (start,) = struct.unpack("<i", data[-4:])
    tail, records = data[start:-4], []
    while tail:
        (length,) = struct.unpack("<i", tail[:4])
        records.append((chr(tail[4]), tail[5:4 + length - 1].decode()))
        tail = tail[4 + length:]
    return records


class Network(unittest.TestCase):
    def setUp(self):
        self.a = make_node("2:5020/1", ["2:5020/2"], [route("2:5020/3.*@fidonet", B)])
        self.b = make_node("2:5020/2", ["2:5020/1", "2:5020/3"],
                           [route("2:5020/3.*@fidonet", C), route("2:5020/1.*@fidonet", A)])
        self.c = make_node("2:5020/3", ["2:5020/2"], [route("2:5020/1.*@fidonet", B)])

    def tearDown(self):
        for n in (self.a, self.b, self.c):
            n.cleanup()

    def run_ok(self, node, *words):
        r = node.run(*words)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        return r

    def relay_to_c(self):
        """A's RIFs go to B, B relays them to C; answers B's run and what reached C."""
        carry(self.a, "139c0002.dlo", self.b)
        rb = self.run_ok(self.b)
        relayed = [self.b.path("routed", name) for name in os.listdir(self.b.path("routed"))]
        records = []
        for name in relayed:
            with open(name, "rb") as f:
                records.append(rif_records(f.read()))
        arrived = carry(self.b, "139c0003.dlo", self.c)
        return rb, records, arrived

    def test_road_of_a_routed_file(self):
        payload = bytes(range(256)) * 40
        with open(self.a.path("report.bin"), "wb") as f:
            f.write(payload)
        ra = self.run_ok(self.a, "send", "report.bin", "2:5020/3")
        self.assertRegex(ra.stderr, r"\*\*\* Sending \S+/report\.bin to 2:5020/3\.0@fidonet via "
                                    r"2:5020/2\.0@fidonet as \S+/routed/rif\d{5}\.rif\n")
        self.assertIn("RIFs:   1 total,   0 for us,   1 forwarded", ra.stderr)
        self.assertTrue(self.a.exists("report.bin"), "sent without -kill: the file stays")

        rb, [records], _ = self.relay_to_c()
        self.assertIn("RIFs:   1 total,   0 for us,   1 forwarded", rb.stderr)
        self.assertEqual([text for letter, text in records if letter == "P"], [A, B])
        self.assertIn(("N", "report.bin"), records)
        self.assertIn(("T", C), records)

        rc = self.run_ok(self.c)
        self.assertIn("RIFs:   1 total,   1 for us,   0 forwarded", rc.stderr)
        with open(self.c.path("received", "report.bin"), "rb") as f:
            self.assertEqual(f.read(), payload)
        history = os.getxattr(self.c.path("received", "report.bin"), "user..HISTORY")
        self.assertIn(b"Via 2:5020/1.0@fidonet", history)
        self.assertIn(b"Via 2:5020/2.0@fidonet", history)
        self.assertEqual(os.listdir(self.c.path("inbound")), [])

    def test_send_with_kill_moves_the_file(self):
        self.a.write("gone.txt", "bye")
        self.run_ok(self.a, "send", "-k", "gone.txt", "2:5020/3")
        self.assertFalse(self.a.exists("gone.txt"))
        self.assertEqual(len(flow_lines(self.a, "139c0002.dlo")), 1)

    def test_netmail_is_packed_routed_and_received_with_via_lines(self):
        text = "\x01INTL 2:5020/3 2:5020/1\r\x01FMPT 7\r\x01TOPT 4\rHello C\r"
        for name, attribute in (("1.msg", LOCAL | CRASH), ("2.msg", LOCAL | KILL_SENT)):
            with open(self.a.path("mail", name), "wb") as f:
                f.write(stored_message(attribute, text))
        with open(self.c.path("mail", "5.msg"), "wb") as f:  # an older one, for C itself
            f.write(stored_message(0, "\x01INTL 2:5020/3 2:5020/1\rOld\r"))

        ra = self.run_ok(self.a)
        self.assertIn("*** Message from 2:5020/1.7@fidonet to 2:5020/3.4@fidonet\n", ra.stderr)
        self.assertEqual(sorted(os.listdir(self.a.path("mail"))), ["1.msg"])
        with open(self.a.path("mail", "1.msg"), "rb") as f:
            kept = f.read()
        self.assertEqual(struct.unpack_from("<H", kept, 186)[0], LOCAL | CRASH | SENT)
        again = self.run_ok(self.a)
        self.assertNotIn("Message from", again.stderr)

        _, records, _ = self.relay_to_c()
        self.assertEqual(len(records), 2)
        rc = self.run_ok(self.c)
        self.assertIn("2 for us", rc.stderr)
        received = sorted(os.listdir(self.c.path("mail")), key=lambda n: int(n.split(".")[0]))
        self.assertEqual(received[0], "5.msg")
        # Numbers go on one above the highest in use plus one.
        self.assertEqual([int(n.split(".")[0]) for n in received[1:]], [7, 8])
        with open(self.c.path("mail", "7.msg"), "rb") as f:
            message = f.read()
        self.assertIn(b"Hello C\r\x01Via 2:5020/1.0@fidonet, relayed with VASK\r"
                      b"\x01Via 2:5020/2.0@fidonet, relayed with VASK\r", message)
        attribute = struct.unpack_from("<H", message, 186)[0]
        self.assertEqual(attribute & (SENT | LOCAL | CRASH), 0)

    def test_file_attach_sends_the_file_too(self):
        self.a.write("files/attached.txt", "attached bytes")
        text = "\x01INTL 2:5020/3 2:5020/1\rSee the file\r"
        with open(self.a.path("mail", "1.msg"), "wb") as f:
            f.write(stored_message(LOCAL | FILE_ATTACHED, text,
                                   subject=self.a.path("files", "attached.txt")))
        self.run_ok(self.a)
        self.assertTrue(self.a.exists("files/attached.txt"), "an attachment is copied")
        _, records, _ = self.relay_to_c()
        kinds = sorted(dict(r).get("Y") for r in records)
        self.assertEqual(kinds, ["File", "Mail"])
        self.assertIn("ATT", [dict(r).get("+") for r in records])
        self.run_ok(self.c)
        self.assertEqual(self.c.read("received/attached.txt"), "attached bytes")
        [message] = os.listdir(self.c.path("mail"))
        with open(self.c.path("mail", message), "rb") as f:
            attribute = struct.unpack_from("<H", f.read(), 186)[0]
        self.assertEqual(attribute & FILE_ATTACHED, 0, "the attach named a file of the sender")


class HostileRifs(unittest.TestCase):
    def test_malformed_rif_stays_with_an_error_and_others_go_on(self):
        c = make_node("2:5020/3", ["2:5020/2"], [])
        try:
            broken = b"payload" + struct.pack("<i", 9999)
            short = b"ab"
            for name, data in (("rif00001.rif", broken), ("rif00002.rif", short)):
                with open(c.path("inbound", name), "wb") as f:
                    f.write(data)
            r = c.run()
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("Error: seek_to_tail: trailer points outside the file "
                          "(inbound/rif00001.rif)\n", r.stderr)
            self.assertIn("Error: seek_to_tail: file too short for a RIF (inbound/rif00002.rif)\n",
                          r.stderr)
            self.assertIn("Packing mail in mail", r.stderr, "the run goes on")
            self.assertEqual(sorted(os.listdir(c.path("inbound"))),
                             ["rif00001.rif", "rif00002.rif"])
        finally:
            c.cleanup()


if __name__ == "__main__":
    unittest.main()
