"""Faults a real node would hit: routing loops, stuck losses, hop counts that
wrap, a closed pipe, the lock around the end of the run."""
import os
import re
import signal
import subprocess
import time
import unittest

from vasknode import VASK, Node, basic_config, bundle_rips, flow_lines, rip_text
from test_routing import A, B, C, FLOW_A, FLOW_C, hub, sent_rips


def base_line(dest, via, hops=1):
    return f"{dest} {via} 0/0/0 0:0:1 {hops} {int(time.time())} + - !\n"


class LossAnswers(unittest.TestCase):
    def tearDown(self):
        self.b.cleanup()

    def test_answer_only_when_the_way_avoids_the_reporter(self):
        # The wider route to the net is kept; whether it may be offered back
        # depends on whether it leads through the reporter itself.
        for via, answered in ((A, False), (C, True)):
            self.b = hub()
            self.b.write("RIP_Base", base_line("2:5020/*.0@fidonet", via))
            self.b.write("inbound/rip00001.rip",
                         rip_text("OFF", frm=A, to=B, off="2:5020/52", path=[A], seenby=[A]))
            r = self.b.run()
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertFalse(self.b.exists("inbound/rip00001.rip"), r.stderr)
            answers = sent_rips(self.b, FLOW_A)
            self.assertEqual(len(answers), 1 if answered else 0, (via, r.stderr))
            if answered:
                self.assertIn("ad 2:5020/52.0@fidonet\nhops 0\n", answers[0])
            else:
                self.assertIn("*** Our route to 2:5020/52.0@fidonet goes through "
                              f"{A}, no answer sent\n", r.stderr)
            self.assertNotIn("Error", r.stderr)
            self.b.cleanup()

    def test_loss_of_a_pattern_keeping_narrower_routes_is_passed_on(self):
        self.b = hub()
        self.b.write("RIP_Base", base_line("2:5020/9.0@fidonet", A) +
                     base_line("2:5020/9.0@fidonet", C))
        self.b.write("inbound/rip00001.rip",
                     rip_text("OFF", frm=A, to=B, off="2:5020/*", path=[A], seenby=[A]))
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        self.assertIn("*** Broadcasting off for 2:5020/*.0@fidonet\n", r.stderr)
        self.assertFalse(self.b.exists("inbound/rip00001.rip"))
        [loss] = sent_rips(self.b, FLOW_C)
        self.assertIn("off 2:5020/*.0@fidonet\nhops 1\n", loss)
        self.assertIn(f"2:5020/9.0@fidonet {C}", self.b.read("RIP_Base"))
        self.assertNotIn(f"2:5020/9.0@fidonet {A}", self.b.read("RIP_Base"))
        again = self.b.run()
        self.assertNotIn("Error", again.stderr)


class PoisonedText(unittest.TestCase):
    def test_blanks_and_control_characters_are_refused_and_kept(self):
        cases = [
            ("ad", "2:5030/5@fidonet 1:*/* evil"),
            ("ad", "2:5030/5@fidonet\rinjected 1:1/1"),
            ("ad", "2:5030/5@fido\x1bnet"),
            ("creator", "2:5030/5\x7f"),
            ("seenby", "2:5030/5\t1:1/1"),
            ("path", "2:5030/5\rX"),
            ("flags", "+ -NA\rX !"),
            ("flags", "+A\x01B - !"),
        ]
        for field, value in cases:
            b = hub()
            good = rip_text(frm=A, to=B, ad="2:5030/5", creator="2:5030/5", path=[A], seenby=[A])
            lines = [line for line in good.splitlines()
                     if not (line.startswith(field + " ") and field in ("ad", "creator", "flags"))]
            lines.append(f"{field} {value}")
            with open(b.path("inbound", "rip00001.rip"), "w", newline="") as f:
                f.write("\n".join(lines) + "\n")
            b.write("RIP_Base", "")
            r = b.run()
            kept = b.exists("inbound/rip00001.rip")
            base = b.read("RIP_Base")
            route_file = b.read("routes.inc") if b.exists("routes.inc") else ""
            b.cleanup()
            self.assertTrue(kept, (field, value, r.stderr))
            self.assertRegex(r.stderr, r"Error: (addr::addr\( string \)|parse_flags): "
                             r"Invalid argument \((Invalid address|Control character)", (field, value))
            self.assertEqual(base, "", (field, value))
            self.assertNotIn("2:5030", route_file)

    def test_link_capabilities_never_break_the_link_base(self):
        b = hub()
        ping = rip_text("PING", frm=A, to=B, capas=False) + f"capas {A} RIF\rX 2:1/1 evil\n"
        with open(b.path("inbound", "rip00001.rip"), "w", newline="") as f:
            f.write(ping)
        b.run()
        lines = b.read("links.dat").split("\n")
        b.cleanup()
        self.assertEqual(len([line for line in lines if line]), 2)
        self.assertFalse(any("\r" in line for line in lines))


def write_bundle(node, name, members):
    import zipfile
    with zipfile.ZipFile(node.path(name), "w") as z:
        for member, text in members.items():
            z.writestr(member, text)


class BundleIntake(unittest.TestCase):
    def setUp(self):
        self.b = hub()
        self.b.write("RIP_Base", "")

    def tearDown(self):
        self.b.cleanup()

    def test_member_whose_name_is_taken_arrives_under_a_new_name(self):
        waiting = rip_text(frm=A, to="2:5020/9", ad=A)  # not for us: it stays
        self.b.write("inbound/rip00001.rip", waiting)
        write_bundle(self.b, "inbound/riz00001.riz", {
            "rip00001.rip": rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7",
                                     path=[A], seenby=[A])})
        r = self.b.run()
        self.assertRegex(r.stderr, r"\*\*\* Unpacked rip00001.rip as inbound/rip\d{5}.rip, "
                                   r"its name was taken\n")
        self.assertIn("2:5020/7.0@fidonet", self.b.read("RIP_Base"))
        self.assertEqual(self.b.read("inbound/rip00001.rip"), waiting)
        self.assertFalse(self.b.exists("inbound/riz00001.riz"))
        self.assertFalse(self.b.exists("unpack.tmp"))

    def test_bundle_without_rips_is_removed(self):
        write_bundle(self.b, "inbound/riz00001.riz", {"readme.txt": "hello"})
        r = self.b.run()
        self.assertIn("*** No RIPs or RIFs in bundle inbound/riz00001.riz\n", r.stderr)
        self.assertNotIn("Error", r.stderr)
        self.assertFalse(self.b.exists("inbound/riz00001.riz"))
        self.assertFalse(self.b.exists("readme.txt"))

    def test_half_unpacked_leftovers_are_thrown_away(self):
        os.mkdir(self.b.path("unpack.tmp"))
        self.b.write("unpack.tmp/rip00002.rip", "type AD\nfrom 2:50")
        write_bundle(self.b, "inbound/riz00001.riz", {
            "rip00003.rip": rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7",
                                     path=[A], seenby=[A])})
        r = self.b.run()
        self.assertNotIn("Error", r.stderr)
        self.assertEqual(sorted(os.listdir(self.b.dir)).count("rip00002.rip"), 0)
        self.assertFalse(self.b.exists("unpack.tmp"))
        self.assertIn("2:5020/7.0@fidonet", self.b.read("RIP_Base"))


class HopCounts(unittest.TestCase):
    def test_counts_never_wrap_nor_go_below_zero(self):
        for received, forwarded in (("2147483647", 2147483647), ("99999999999", 2147483647),
                                    ("65535", 65535), ("-5", 1)):
            b = hub()
            b.write("inbound/rip00001.rip",
                    rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7",
                             hops=received, path=[A], seenby=[A]))
            r = b.run()
            sent = sent_rips(b, FLOW_C)
            base = b.read("RIP_Base")
            b.cleanup()
            self.assertEqual(len(sent), 1, r.stderr)
            self.assertIn(f"hops {forwarded}\n", sent[0], received)
            stored = int(re.search(r"(?m)^2:5020/7\.0@fidonet \S+ \S+ \S+ (-?\d+) ", base)[1])
            self.assertEqual(stored, max(0, min(int(received), 2147483647)))


class ClosedPipe(unittest.TestCase):
    def test_run_goes_on_when_its_error_stream_is_closed(self):
        b = hub()
        count = 400
        for n in range(count):
            b.write(f"inbound/rip{n:05d}.rip",
                    rip_text(frm=A, to=B, ad=f"2:{6000 + n}/1", creator=f"2:{6000 + n}/1",
                             path=[A], seenby=[A]))
        p = subprocess.Popen([VASK], cwd=b.dir, stderr=subprocess.PIPE,
                             env=dict(os.environ, TZ="UTC"))
        for _ in range(4):
            p.stderr.readline()
        p.stderr.close()  # like `vask 2>&1 | head -4`
        status = p.wait(timeout=120)
        try:
            self.assertEqual(status, 0)
            self.assertEqual(os.listdir(b.path("inbound")), [])
            self.assertEqual(len(b.read("RIP_Base").splitlines()), count)
            self.assertFalse(b.exists("TheVask.!!!"))
            # zip writes its progress to the closed pipe too and may die of it;
            # then the RIPs leave one by one.
            attached = [line[1:] for line in flow_lines(b, FLOW_C)]
            sent = sum(len(bundle_rips(f)) if f.endswith(".riz") else 1 for f in attached)
            self.assertEqual(sent, count)
        finally:
            b.cleanup()


class Lock(unittest.TestCase):
    def test_lock_is_held_while_the_bases_are_written(self):
        b = hub()
        slow_zip = b.write("slowzip", "#!/bin/sh\ntouch zipping\nsleep 3\nexec zip \"$@\"\n")
        os.chmod(slow_zip, 0o755)
        b.write("vask.cfg", b.read("vask.cfg") + f"ZIPCMD {slow_zip} -mj1\n")
        b.write("inbound/rip00001.rip",
                rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7", path=[A], seenby=[A]))
        first = b.start()
        try:
            deadline = time.time() + 30
            while not b.exists("zipping") and time.time() < deadline:
                time.sleep(0.05)
            self.assertTrue(b.exists("zipping"))
            second = b.start("route", "2:5020/7")
            time.sleep(1)
            second.send_signal(signal.SIGTERM)
            _, err = second.communicate(timeout=30)
            self.assertIn("Other VASK works on this machine, sleeping...", err)
            self.assertEqual(first.wait(timeout=60), 0)
            self.assertIn("2:5020/7.0@fidonet", b.read("RIP_Base"))
            self.assertFalse(b.exists("TheVask.!!!"))
        finally:
            first.kill()
            first.communicate()
            b.cleanup()

    def test_lock_file_that_cannot_be_opened_ends_the_run(self):
        b = Node(basic_config())
        os.mkdir(b.path("TheVask.!!!"))
        started = time.time()
        r = b.run(timeout=20)
        b.cleanup()
        self.assertLess(time.time() - started, 10)
        self.assertEqual(r.returncode, 16, r.stderr)
        self.assertRegex(r.stderr, r"Error: ilock::lock\(\): Can't create lock file \S+TheVask\.!!! \(21: Is a directory\)\n")
        self.assertIn("Unhandled exception, VASK stopped.\n", r.stderr)
        self.assertNotIn("sleeping", r.stderr)


if __name__ == "__main__":
    unittest.main()
