"""vask beside the real programs of a node: the binkd mailer and the crashmail tosser."""
import os
import shutil
import socket
import subprocess
import time
import unittest

from node import Node, basic_config

BINKD = shutil.which("binkd", path=os.environ.get("PATH", "") + ":/usr/sbin")
HAVE_CRASHMAIL = shutil.which("crashmail") is not None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def binkd_config(node, number, port, peer_number, peer_port):
    d = node.dir
    for sub in ("inbound", "inbound.insecure", "temp", "outbound"):
        os.makedirs(node.path(sub), exist_ok=True)
    return node.write("binkd.cfg", f"""log {d}/binkd.log
loglevel 6
conlog 4
domain fidonet {d}/outbound 2
address 2:5020/{number}@fidonet
sysname "node {number}"
location "loopback test"
sysop "Test Sysop"
nodeinfo 115200,TCP,BINKP
iport {port}
listen 127.0.0.1:{port}
pid-file {d}/binkd.pid
inbound {d}/inbound
inbound-nonsecure {d}/inbound.insecure
temp-inbound {d}/temp
node 2:5020/{peer_number}@fidonet 127.0.0.1:{peer_port} secret
""")


def mail_node(number, peer):
    """A node whose Binkley outbound is the one its binkd uses."""
    node = Node(basic_config(f"2:5020/{number}", "INBOUND inbound", "BINKOUTBOUND .",
                             "BINKOUTBOUNDDEFAULT outbound"))
    node.write("links.cfg", f"2:5020/{number} 2:5020/{peer}\n")
    node.write("links.dat", "")
    return node


@unittest.skipUnless(BINKD, "binkd is not installed")
class Binkd(unittest.TestCase):
    def setUp(self):
        self.one, self.two = mail_node(1, 2), mail_node(2, 1)
        port_one, port_two = free_port(), free_port()
        self.cfg_one = binkd_config(self.one, 1, port_one, 2, port_two)
        self.cfg_two = binkd_config(self.two, 2, port_two, 1, port_one)
        self.server = None

    def tearDown(self):
        if self.server:
            time.sleep(0.5)  # lets a session child of the server end first
            self.server.terminate()
            self.server.communicate(timeout=10)
        self.one.cleanup()
        self.two.cleanup()

    def start_server(self, cfg):
        self.server = subprocess.Popen([BINKD, "-s", cfg], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, text=True)
        deadline = time.time() + 10
        while time.time() < deadline:
            line = self.server.stderr.readline()
            if "listen on" in line:
                return
        self.fail("binkd server did not start")

    def test_announcement_travels_through_binkd(self):
        r = self.one.run("announce")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(self.one.exists("outbound/139c0002.dlo"), r.stderr)

        self.start_server(self.cfg_two)
        poll = subprocess.run([BINKD, "-p", "-P", "2:5020/2@fidonet", self.cfg_one],
                              capture_output=True, text=True, timeout=60)
        received = [n for n in os.listdir(self.two.path("inbound")) if n.endswith(".riz")]
        self.assertEqual(len(received), 1, poll.stderr)
        self.assertFalse(self.one.exists("outbound/139c0002.dlo"))

        r = self.two.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("2:5020/1.0@fidonet 2:5020/1.0@fidonet", self.two.read("RIP_Base"))
        self.assertEqual(os.listdir(self.two.path("inbound")), [])


@unittest.skipUnless(HAVE_CRASHMAIL, "crashmail is not installed")
class Crashmail(unittest.TestCase):
    def test_route_file_is_accepted_as_crashmail_routes(self):
        hub = Node(basic_config("2:5020/2", "INBOUND inbound", "STRIPDOMAIN yes",
                                "WILDWORD *", 'ROUTELINE ROUTE "%1.*" "%0" 2:5020/2'))
        self.addCleanup(hub.cleanup)
        hub.write("links.cfg", "2:5020/2 2:5020/1\n")
        hub.write("links.dat", "")
        os.makedirs(hub.path("inbound"))
        stamp = int(time.time())
        hub.write("RIP_Base", f"2:5030/*.0@fidonet 2:5020/1.0@fidonet 0/0/0 0:0:1 1 {stamp} + - !\n"
                              f"2:5040/7.0@fidonet 2:5020/1.0@fidonet 0/0/0 0:0:1 2 {stamp} + - !\n")
        # The first run announces the node, which changes the routes: the
        # route file is written.
        r = hub.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        routes = hub.read("routes.inc")
        self.assertIn('ROUTE "2:5030/*.*" "2:5020/1" 2:5020/2\n', routes)
        self.assertIn('ROUTE "2:5040/7.*" "2:5020/1" 2:5020/2\n', routes)

        d = hub.dir
        for sub in ("tmp", "packets", "netmail", "bad", "outbound"):
            os.makedirs(hub.path(sub), exist_ok=True)
        config = f"""SYSOP "Test Sysop"
LOGFILE "{d}/crashmail.log"
LOGLEVEL 6
DUPEFILE "{d}/crashmail.dupes" 200
DUPEMODE KILL
LOOPMODE IGNORE
DEFAULTZONE 2
INBOUND "{d}/inbound"
OUTBOUND "{d}/outbound"
TEMPDIR "{d}/tmp"
CREATEPKTDIR "{d}/tmp"
PACKETDIR "{d}/packets"
STATSFILE "{d}/crashmail.stats"
AKA 2:5020/2.0
DOMAIN "fidonet"
NODE 2:5020/1.0 "" ""
NETMAIL "NETMAIL" 2:5020/2.0 MSG "{d}/netmail"
AREA "BAD" 2:5020/2.0 MSG "{d}/bad"
"""
        settings = hub.write("crashmail.prefs", config + routes)
        check = subprocess.run(["crashmail", "SETTINGS", settings], capture_output=True,
                               text=True, timeout=30)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

        # A netmail for 2:5040/7 passing through is routed to 2:5020/1.
        with open(hub.path("text.txt"), "w") as f:
            f.write("hello\n")
        os.makedirs(hub.path("toss"))
        subprocess.run(["crashwrite", "DIR", hub.path("toss"), "FROMADDR", "2:5030/9",
                        "TOADDR", "2:5040/7", "FROMNAME", "Someone", "TONAME", "Other",
                        "SUBJECT", "Hi", "TEXT", hub.path("text.txt")],
                       capture_output=True, check=True, timeout=30)
        toss = subprocess.run(["crashmail", "SETTINGS", settings, "TOSSDIR", hub.path("toss"),
                               "NOSECURITY"], capture_output=True, text=True, timeout=30)
        self.assertEqual(toss.returncode, 0, toss.stdout + toss.stderr)
        self.assertIn("Routing message to 2:5040/7.0 via 2:5020/1.0", hub.read("crashmail.log"))


if __name__ == "__main__":
    unittest.main()
