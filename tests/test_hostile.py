"""Hostile peers: forged senders, bundle names that are patterns, bundles
holding links."""
import os
import time
import unittest
import zipfile

from node import rip_text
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
                self.assertIn("Error: rip::load: Wildcard in PATH or SEENBY", r.stderr, field)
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
            self.assertIn("Exception in parse_config: Empty command for UNZIPCMD ()\n", r.stderr)
            self.assertFalse(b.exists("ran") or b.exists("inbound/ran"))
            self.assertTrue(b.exists("inbound/riz00001.riz"))
        finally:
            b.cleanup()


class HostileBundles(unittest.TestCase):
    def setUp(self):
        self.b = hub()
        self.b.write("RIP_Base", "")

    def tearDown(self):
        self.b.cleanup()

    def write_bundle(self, name, members, links=()):
        with zipfile.ZipFile(self.b.path("inbound", name), "w") as z:
            for member, text in members.items():
                z.writestr(member, text)
            for member, target in links:
                info = zipfile.ZipInfo(member)
                info.external_attr = (0o120777 << 16)
                info.create_system = 3
                z.writestr(info, target)

    def test_bundle_named_like_a_pattern_is_passed_over(self):
        good = rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7", path=[A], seenby=[A])
        self.write_bundle("riz00001.riz", {"rip00001.rip": good})
        self.write_bundle("*.riz", {"rip00002.rip": good})
        r = self.b.run()
        self.assertIn("Warning: Bundle name inbound/*.riz holds a wildcard character, passed over\n",
                      r.stderr)
        self.assertTrue(self.b.exists("inbound/*.riz"))
        self.assertFalse(self.b.exists("inbound/riz00001.riz"))
        self.assertEqual(r.stderr.count("Archive:"), 1, r.stderr)

    def test_links_in_a_bundle_are_removed(self):
        self.write_bundle("riz00001.riz", {}, links=[("rip33333.rip", "/etc/passwd")])
        r = self.b.run()
        self.assertIn("Warning: Bundle inbound/riz00001.riz held rip33333.rip, which is no plain "
                      "file: removed\n", r.stderr)
        for place in ("", "inbound"):
            self.assertFalse(os.path.lexists(self.b.path(place, "rip33333.rip")))
        self.assertFalse(self.b.exists("unpack.tmp"))


if __name__ == "__main__":
    unittest.main()
