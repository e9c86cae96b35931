"""A busy mailer and runs cut short: what the mailer holds busy waits and is
attached by a later run; what a killed run left half done is finished by the
next one, nothing is lost and nothing arrives twice."""
import glob
import os
import subprocess
import tempfile
import time
import unittest

from vasknode import VASK, bundle_rips, flow_lines, make_node, rip_text, route

B = "2:5020/2.0@fidonet"

FLOW, FLAG = "139c0002.dlo", "139c0002.bsy"


class BusyMailer(unittest.TestCase):
    """Runs that wait a second (BUSYWAIT 1), or give up at once (BUSYWAIT 0)
    where the outcome alone counts."""

    def setUp(self):
        self.a = make_node("2:5020/1", ["2:5020/2"], [route("2:5020/3.*@fidonet", B)],
                           "BUSYWAIT 1")
        self.a.write("report.txt", "payload")
        os.makedirs(self.a.path("outbound"))
        self.a.write("outbound/" + FLAG, "binkd")

    def tearDown(self):
        self.a.cleanup()

    def no_wait(self):
        self.a.write("vask.cfg", self.a.read("vask.cfg").replace("BUSYWAIT 1", "BUSYWAIT 0"))

    def test_the_run_waits_while_the_mailer_holds_the_node(self):
        code, stderr = while_waiting(self.a, lambda _: os.remove(self.a.path("outbound", FLAG)),
                                     "send", "report.txt", "2:5020/3")
        self.assertEqual(code, 0, stderr)
        self.assertIn("Mailer is busy with ./outbound/" + FLAG + ", waiting...", stderr)
        self.assertEqual(len(flow_lines(self.a, FLOW)), 1)
        self.assertFalse(self.a.exists("outbound/" + FLAG), "the run removes its own flag")
        self.assertFalse(self.a.exists("Attach.Pnd"))

    def test_a_node_kept_busy_is_attached_by_a_later_run(self):
        self.no_wait()
        r = self.a.run("send", "report.txt", "2:5020/3")
        self.assertIn("Warning: The mailer keeps ./outbound/" + FLAG + " busy, ", r.stderr)
        self.assertIn(" is left pending", r.stderr)
        self.assertEqual(flow_lines(self.a, FLOW), [])
        self.assertEqual(self.a.read("outbound/" + FLAG), "binkd", "the mailer's flag stays")
        [rif] = os.listdir(self.a.path("routed"))
        self.assertIn(self.a.path("routed", rif), self.a.read("Attach.Pnd"))

        r = self.a.run("send", "report.txt", "2:5020/3")  # still busy: both pending
        self.assertEqual(len(self.a.read("Attach.Pnd").splitlines()), 2)
        os.remove(self.a.path("outbound", FLAG))
        r = self.a.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        self.assertIn("left from an earlier run", r.stderr)
        lines = flow_lines(self.a, FLOW)
        self.assertEqual(sorted(lines), sorted("^" + self.a.path("routed", n)
                                               for n in os.listdir(self.a.path("routed"))))
        self.assertEqual(len(lines), 2)
        self.assertFalse(self.a.exists("Attach.Pnd"))


    def test_a_flag_left_by_a_killed_run_is_taken_over(self):
        gone = subprocess.Popen(["true"])
        gone.wait()
        self.a.write("outbound/" + FLAG, f"vask {gone.pid}\n")
        r = self.a.run("send", "report.txt", "2:5020/3")
        self.assertIn(f"Warning: Removing busy flag ./outbound/{FLAG}, left by a run that was "
                      "stopped", r.stderr)
        self.assertNotIn("waiting", r.stderr)
        self.assertEqual(len(flow_lines(self.a, FLOW)), 1)
        self.assertFalse(self.a.exists("outbound/" + FLAG))

    def test_a_flag_of_a_running_process_is_respected(self):
        self.no_wait()
        self.a.write("outbound/" + FLAG, f"vask {os.getpid()}\n")
        r = self.a.run("send", "report.txt", "2:5020/3")
        self.assertNotIn("Removing busy flag", r.stderr)
        self.assertIn("is left pending", r.stderr)
        self.assertEqual(flow_lines(self.a, FLOW), [])
        self.assertEqual(self.a.read("outbound/" + FLAG), f"vask {os.getpid()}\n")


class KilledRun(unittest.TestCase):
    """Directories as a run killed between two steps leaves them."""

    def setUp(self):
        self.b = make_node("2:5020/2", ["2:5020/1", "2:5020/3"],
                           [route("2:5020/3.*@fidonet", "2:5020/3.0@fidonet")], "BUSYWAIT 1")

    def tearDown(self):
        self.b.cleanup()

    def rif_from_a(self):
        """A RIF that 2:5020/1 made of "report.txt" for this node."""
        a = make_node("2:5020/1", ["2:5020/2"], [route("2:5020/2.*@fidonet", B)])
        try:
            a.write("report.txt", "content")
            a.run("send", "report.txt", "2:5020/2")
            [name] = os.listdir(a.path("routed"))
            with open(a.path("routed", name), "rb") as f:
                data = f.read()
        finally:
            a.cleanup()
        with open(self.b.path("inbound", name), "wb") as f:
            f.write(data)
        return "inbound/" + name

    def test_relayed_rif_moved_but_not_attached_is_attached_by_the_next_run(self):
        moved = self.b.write("routed/rif00001.rif", "a RIF on its way")
        self.b.write("Attach.Pnd", f"2:5020/3.0@fidonet\t{moved}\n"
                                   f"2:5020/3.0@fidonet\t{self.b.path('routed', 'gone.rif')}\n")
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(flow_lines(self.b, "139c0003.dlo"), ["^" + moved])
        self.assertFalse(self.b.exists("Attach.Pnd"))

    def test_bundle_left_half_written_is_removed(self):
        self.b.write("out/riz12345.riz.tmp", "half a bundle")
        self.b.write("out/rip00001.rip", "a RIP that waits for its bundle")
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(self.b.exists("out/riz12345.riz.tmp"))
        self.assertTrue(self.b.exists("out/rip00001.rip"))

    def test_rif_received_but_not_deleted_is_not_received_twice(self):
        rif = self.rif_from_a()
        target = "inbound/report.txt"
        self.b.write(target, "content")
        self.b.write("Receive.Pnd", f"{rif}\t{target}\n")
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(f"Rif {rif} was received as {target} already", r.stderr)
        self.assertEqual(sorted(os.listdir(self.b.path("inbound"))), ["report.txt"])
        self.assertFalse(self.b.exists("Receive.Pnd"))

    def test_route_files_of_a_saved_base_are_written_by_the_next_run(self):
        self.b.write("RIP_Base", route("2:5030/*.*@fidonet", "2:5020/3.0@fidonet"))
        self.b.write("Routes.Chg", "")
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.b.read("routes.inc"), "2:5020/3@fidonet 2:5030/All.All@fidonet\n")
        self.assertFalse(self.b.exists("Routes.Chg"))
        self.b.write("routes.inc", "as the operator left it\n")
        self.b.run()
        self.assertEqual(self.b.read("routes.inc"), "as the operator left it\n",
                         "no change: not written again")

    def test_route_loss_given_alone_has_its_route_files_written_by_the_next_pass(self):
        self.b.write("RIP_Base", route("2:5030/*.*@fidonet", "2:5020/3.0@fidonet") +
                     route("2:5040/*.*@fidonet", "2:5020/3.0@fidonet"))
        r = self.b.run("off", "2:5030/*.*")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(self.b.exists("Routes.Chg"))
        self.b.run()
        self.assertNotIn("2:5030", self.b.read("routes.inc"))
        self.assertIn("2:5040", self.b.read("routes.inc"))

    def test_members_of_a_deleted_bundle_are_moved_on_by_the_next_run(self):
        ad = rip_text(frm="2:5020/1", to="2:5020/2", ad="2:5020/7", creator="2:5020/7",
                      path=["2:5020/1"])
        self.b.write("inbound/unpack.tmp/rip00001.rip", ad)
        self.b.write("inbound/unpack.tmp/unpacked.!!!", "")
        self.b.write("unpack.tmp/rip00002.rip", ad.replace("2:5020/7", "2:5020/8"))  # half done
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        self.assertIn("2:5020/7.0@fidonet 2:5020/1.0@fidonet", self.b.read("RIP_Base"))
        self.assertNotIn("2:5020/8", self.b.read("RIP_Base"))
        self.assertFalse(self.b.exists("inbound/unpack.tmp") or self.b.exists("unpack.tmp"))


def while_waiting(node, action, *words):
    """Runs vask in node, does action(process) once it waits for a busy flag
    and lets it end; answers its exit code and its output."""
    with tempfile.NamedTemporaryFile("w+") as log:
        proc = subprocess.Popen([VASK, *words], cwd=node.dir, env=dict(os.environ, TZ="UTC"),
                                stdout=log, stderr=log)
        deadline = time.monotonic() + 30
        while "waiting..." not in open(log.name).read():
            if proc.poll() is not None or time.monotonic() > deadline:
                proc.kill()
                proc.wait()
                raise AssertionError("vask did not wait:\n" + open(log.name).read())
            time.sleep(0.01)
        action(proc)
        proc.wait()
        return proc.returncode, open(log.name).read()


def kill_while_waiting(node, *words):
    """Runs vask in node and kills it (SIGKILL) once it waits for a busy flag."""
    while_waiting(node, lambda proc: proc.kill(), *words)


def attached_bundles(node):
    """The bundles named in the flow files of the node's outbound."""
    return {line.lstrip("^") for flow in glob.glob(node.path("outbound", "*.?lo"))
            for line in open(flow).read().splitlines()}


class KilledWhileTheMailerIsBusy(unittest.TestCase):
    """A run killed while it waits for a busy flag: every bundle it made is
    attached by the next run, and the stamps of its announcement and ping
    cycle are not written, so those come again."""

    def test_the_bundle_of_a_run_killed_while_waiting_is_attached_by_the_next(self):
        b = make_node("2:5020/2", ["2:5020/1", "2:5020/3"], [], "BUSYWAIT 30")
        self.addCleanup(b.cleanup)
        b.write("inbound/rip00001.rip", rip_text(frm="2:5020/1", to="2:5020/2", ad="2:5020/7",
                                                 creator="2:5020/7", path=["2:5020/1"]))
        b.write("outbound/139c0003.bsy", "busy\n")
        kill_while_waiting(b)
        made = set(glob.glob(b.path("out", "riz*.riz")))
        self.assertEqual(len(made), 2, "one bundle for each link")

        os.remove(b.path("outbound", "139c0003.bsy"))
        r = b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        self.assertLessEqual(made, attached_bundles(b))
        self.assertEqual(set(glob.glob(b.path("out", "riz*.riz"))), attached_bundles(b))
        for line in flow_lines(b, "139c0003.dlo"):
            self.assertIn("ad 2:5020/7.0@fidonet\n", "".join(bundle_rips(line[1:]).values()))
        self.assertFalse(b.exists("Attach.Pnd"))

    def test_announcement_and_ping_killed_while_waiting_are_not_stamped(self):
        leaf = make_node("2:5020/3", ["2:5020/2"], [], "BUSYWAIT 30")
        self.addCleanup(leaf.cleanup)
        stamp = str(int(time.time()) - 100)
        for name in ("Announce.Tim", "Ping.Tim"):
            leaf.write(name, stamp)
        leaf.write("outbound/139c0002.bsy", "busy\n")
        kill_while_waiting(leaf, "announce", "ping")
        self.assertEqual((leaf.read("Announce.Tim"), leaf.read("Ping.Tim")), (stamp, stamp))

        os.remove(leaf.path("outbound", "139c0002.bsy"))
        r = leaf.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(set(glob.glob(leaf.path("out", "riz*.riz"))), attached_bundles(leaf))
        sent = "".join(text for line in flow_lines(leaf, "139c0002.dlo")
                       for text in bundle_rips(line[1:]).values())
        self.assertIn("type AD\n", sent)
        self.assertIn("type PING\n", sent)
