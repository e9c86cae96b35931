"""Hostile peers: forged senders, bundle names that are patterns, bundles
holding links."""
import os
import shutil
import struct
import tempfile
import time
import unittest
import zipfile

from vasknode import rip_text
from test_routing import A, B, hub


def base_line(dest, via):
    return f"{dest} {via} 0/0/0 0:0:1 1 {int(time.time())} + - !\n"


class ForgedSender(unittest.TestCase):
    def test_loss_claiming_to_be_ours_is_refused_in_the_inbound(self):
        b = hub()
        try:
            b.write("RIP_Base", base_line("2:5020/9.0@fidonet", A))
            b.write("inbound/rip00001.rip",
                    rip_text("OFF", frm=B, to=B, off="*:*/*@*", path=[B], seenby=[B]))
            r = b.run()
            self.assertIn(f"Error: do_one_rip: The rip from our own address came from outside ({B})\n",
                          r.stderr)
            self.assertTrue(b.exists("inbound/rip00001.rip"))
            self.assertIn("2:5020/9.0@fidonet", b.read("RIP_Base"))
        finally:
            b.cleanup()


    def test_wildcards_in_seenby_or_path_make_the_rip_malformed(self):
        for field in ("seenby", "path"):
            b = hub()
            try:
                b.write("RIP_Base", base_line("2:5020/9.0@fidonet", A))
                seen = {"seenby": ["*:*/*.*@*"], "path": [A]}
                walked = {"seenby": [A], "path": ["2:*/*"]}
                b.write("inbound/rip00001.rip",
                        rip_text("OFF", frm=A, to=B, off="2:5020/9", path=walked[field],
                                 seenby=seen[field]))
                r = b.run()
                self.assertIn("Error: do_one_rip: Wildcard in PATH or SEENBY", r.stderr, field)
                self.assertTrue(b.exists("inbound/rip00001.rip"))
                self.assertIn("2:5020/9.0@fidonet", b.read("RIP_Base"))
            finally:
                b.cleanup()


class EmptyCommands(unittest.TestCase):
    def test_empty_unzip_command_is_a_configuration_error(self):
        b = hub("UNZIPCMD")
        try:
            with open(b.path("inbound", "riz00001.riz"), "w") as f:
                f.write("#!/bin/sh\ntouch ran\n")
            os.chmod(b.path("inbound", "riz00001.riz"), 0o755)
            r = b.run()
            self.assertEqual(r.returncode, 16, r.stderr)
            self.assertIn("Exception in parse_config: Empty command for UNZIPCMD (at vask.cfg:7)\n", r.stderr)
            self.assertFalse(b.exists("ran") or b.exists("inbound/ran"))
            self.assertTrue(b.exists("inbound/riz00001.riz"))
        finally:
            b.cleanup()


class HostileBundles(unittest.TestCase):
    """Each case runs with the external unzip and with bundles read in-process."""

    UNZIP = "UNZIPCMD unzip -Cjn"

    def node(self, *extra):
        b = hub(*extra)
        b.write("RIP_Base", "")
        self.addCleanup(b.cleanup)
        return b

    @staticmethod
    def write_bundle(b, name, members, links=()):
        with zipfile.ZipFile(b.path("inbound", name), "w") as z:
            for member, text in members.items():
                z.writestr(member, text)
            for member, target in links:
                info = zipfile.ZipInfo(member)
                info.external_attr = (0o120777 << 16)
                info.create_system = 3
                z.writestr(info, target)

    def test_bundle_named_like_a_pattern_is_passed_over(self):
        for extra in ((self.UNZIP,), ()):
            b = self.node(*extra)
            good = rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7", path=[A], seenby=[A])
            other = rip_text(frm=A, to=B, ad="2:5020/8", creator="2:5020/8", path=[A], seenby=[A])
            self.write_bundle(b, "riz00001.riz", {"rip00001.rip": good})
            self.write_bundle(b, "*.riz", {"rip00002.rip": other})
            r = b.run()
            self.assertIn("Warning: Bundle name inbound/*.riz holds a wildcard character, "
                          "passed over\n", r.stderr)
            self.assertTrue(b.exists("inbound/*.riz"))
            self.assertFalse(b.exists("inbound/riz00001.riz"))
            self.assertIn("2:5020/7", b.read("RIP_Base"))
            self.assertNotIn("2:5020/8", b.read("RIP_Base"), extra)

    def test_links_in_a_bundle_are_removed(self):
        refusals = {
            (self.UNZIP,): "Warning: Bundle inbound/riz00001.riz held rip33333.rip, which is no "
                           "plain file: removed\n",
            (): "Error: Bundle inbound/riz00001.riz holds rip33333.rip, no plain file: refused\n",
        }
        for extra, refusal in refusals.items():
            b = self.node(*extra)
            self.write_bundle(b, "riz00001.riz", {}, links=[("rip33333.rip", "/etc/passwd")])
            r = b.run()
            self.assertIn(refusal, r.stderr)
            for place in ("", "inbound"):
                self.assertFalse(os.path.lexists(b.path(place, "rip33333.rip")))
            self.assertFalse(b.exists("unpack.tmp"))

    def test_members_leading_out_are_refused_in_process(self):
        b = self.node()
        good = rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7", path=[A], seenby=[A])
        self.write_bundle(b, "riz00001.riz", {"/tmp/rip00001.rip": good, "../rip00002.rip": good,
                                              "sub/dir/RIP00003.RIP": good, "readme.txt": "x"})
        r = b.run()
        for member in ("/tmp/rip00001.rip", "../rip00002.rip"):
            self.assertIn(f"Error: Bundle inbound/riz00001.riz holds {member}, a name leading out "
                          "of the directory: refused\n", r.stderr)
        self.assertIn("2:5020/7", b.read("RIP_Base"), "the member in a subdirectory is taken")
        self.assertFalse(os.path.exists("/tmp/rip00001.rip") and
                         open("/tmp/rip00001.rip").read() == good)
        self.assertEqual(os.listdir(b.path("inbound")), [])


class HostileNames(unittest.TestCase):
    """Names from outside never reach a shell or a path outside the node."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vask_hostile_")
        self.b = hub("DELIVERCOMMAND printf '[%s]\\n' %0 %9 >> " + os.path.join(self.root, "args"))
        self.b.write("RIP_Base", base_line("2:5020/3.0@fidonet", "2:5020/3.0@fidonet"))

    def tearDown(self):
        self.b.cleanup()
        shutil.rmtree(self.root, ignore_errors=True)

    def outside(self):
        return sorted(os.listdir(self.root))

    def test_inbound_names_with_metacharacters_backslashes_and_dots(self):
        for name in ("rip$(touch pwned).rip", "rip`touch pwned2`.rip", "rip;touch x;.rip",
                     "..\\..\\rip00001.rip", "riz'$(id)'.riz", "rif..\\x.rif"):
            with open(self.b.path("inbound", name), "w") as f:
                f.write("garbage\n")
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Warning:", r.stderr)  # names holding a backslash are passed over
        for planted in ("pwned", "pwned2", "x"):
            self.assertFalse(self.b.exists(planted) or self.b.exists("inbound/" + planted))
        self.assertEqual(self.outside(), [])

    def test_rif_names_from_the_network_stay_inside_the_received_directory(self):
        def record(letter, text):
            data = text.encode() + b"\0"
            return struct.pack("<i", len(data) + 1) + letter.encode() + data

        for n, name in enumerate(("../../escaped.txt", "/etc/passwd", "x" * 300, "..")):
            carried = b"payload"
            tail = (record("!", "I=AM=RIF!") + record("N", name) + record("F", "2:5020/1") +
                    record("T", B) + record("Y", "File") + record("C", "1700000000") +
                    record("P", "2:5020/1"))
            with open(self.b.path("inbound", f"rif0000{n}.rif"), "wb") as f:
                f.write(carried + tail + struct.pack("<i", len(carried)))
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        inbound = sorted(os.listdir(self.b.path("inbound")))
        received = sorted(os.listdir(self.b.path("received")))
        self.assertEqual(received, ["escaped.txt", "passwd"])
        self.assertIn("rif00002.rif", inbound, "a 300-character name is refused and kept")
        self.assertIn("rif00003.rif", inbound, "'..' is refused and kept")
        self.assertEqual(r.stderr.count("Unusable file name in RIF"), 2, r.stderr)
        with open("/etc/passwd", "rb") as f:
            self.assertNotEqual(f.read(), b"payload")
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(self.b.dir), "escaped.txt")))

    def test_delivery_command_gets_exactly_its_two_quoted_values(self):
        self.b.write("vask.cfg", self.b.read("vask.cfg").replace(
            "BINKOUTBOUND .\n", "").replace("BINKOUTBOUNDDEFAULT outbound\n", ""))
        self.b.write("files/a b;$(touch pwned)'q.txt", "x")
        r = self.b.run("send", "files/a b;$(touch pwned)'q.txt", "2:5020/3")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(self.root, "args")) as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), 2, lines)
        self.assertRegex(lines[0], r"^\[/.*/routed/rif\d{5}\.rif\]$")
        self.assertEqual(lines[1], "[2:5020/3.0@fidonet]")
        self.assertFalse(self.b.exists("pwned") or self.b.exists("files/pwned"))

    def test_bundle_members_that_climb_out_stay_inside(self):
        good = rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7", path=[A], seenby=[A])
        with zipfile.ZipFile(self.b.path("inbound", "riz00001.riz"), "w") as z:
            z.writestr("../../rip00001.rip", good)
            z.writestr("/tmp/rip00002.rip", good)
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        # The member pattern matches whole stored names, so such members are
        # never unpacked at all.
        self.assertNotIn("2:5020/7.0@fidonet", self.b.read("RIP_Base"))
        self.assertFalse(os.path.exists("/tmp/rip00002.rip"))
        parent = os.path.dirname(self.b.dir)
        self.assertFalse(os.path.exists(os.path.join(parent, "rip00001.rip")))


if __name__ == "__main__":
    unittest.main()
