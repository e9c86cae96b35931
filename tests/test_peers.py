"""vask beside the real programs of a node: the binkd mailer and the crashmail tosser."""
import os
import shutil
import socket
import subprocess
import time
import unittest

from vasknode import LOCAL, VASK, Node, basic_config, linked_node, make_node, route, \
    stored_message

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

BINKD = shutil.which("binkd", path=os.environ.get("PATH", "") + ":/usr/sbin")
HAVE_CRASHMAIL = shutil.which("crashmail") is not None

# Generous: CI machines are small and shared.
SERVER_START_TIMEOUT = 30
SESSION_TIMEOUT = 120


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def binkd_config(node, number, port, peers):
    """binkd.cfg for node 2:5020/number listening on port; peers are (number,
    port) pairs, all sharing the password "secret" so that files land in the
    node's (secure) inbound, which is also vask's INBOUND."""
    d = node.dir
    for sub in ("inbound", "inbound.insecure", "temp", "outbound"):
        os.makedirs(node.path(sub), exist_ok=True)
    node_lines = "".join(f"node 2:5020/{peer}@fidonet 127.0.0.1:{peer_port} secret\n"
                         for peer, peer_port in peers)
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
""" + node_lines)


def children_of(pid):
    """Process ids whose parent is pid (zombies included)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # "pid (comm) state ppid ...": comm may hold blanks and parentheses.
        if int(stat.rsplit(")", 1)[1].split()[1]) == pid:
            found.append(int(entry))
    return found


def stop_server(server):
    """Stops a binkd server by its pid. Its session children end first: a
    session child left behind by a killed server stays a zombie here."""
    if server.poll() is not None:
        return
    deadline = time.time() + SESSION_TIMEOUT
    while children_of(server.pid) and time.time() < deadline:
        time.sleep(0.05)
    server.terminate()
    try:
        server.wait(timeout=30)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


@unittest.skipUnless(BINKD, "binkd is not installed")
class Binkd(unittest.TestCase):
    """Nodes 2:5020/1, 2:5020/2, ... in a line, each linked to its neighbours,
    each with its own binkd; every file between them travels in a binkd
    session over 127.0.0.1."""

    def line_of_nodes(self, count):
        ports = [free_port() for _ in range(count)]
        nodes = []
        for number in range(1, count + 1):
            peers = [p for p in (number - 1, number + 1) if 1 <= p <= count]
            node = make_node(f"2:5020/{number}", [f"2:5020/{p}" for p in peers], [])
            self.addCleanup(node.cleanup)
            node.number, node.address = number, f"2:5020/{number}.0@fidonet"
            # The flow file that holds a neighbour's attachments for this node.
            node.flow = f"139c{number:04x}.dlo"
            node.binkd_cfg = binkd_config(node, number, ports[number - 1],
                                          [(p, ports[p - 1]) for p in peers])
            nodes.append(node)
        return nodes

    def start_server(self, node):
        console = node.path("binkd-server.err")
        with open(console, "w") as err:
            server = subprocess.Popen([BINKD, "-s", node.binkd_cfg], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=err)
        self.addCleanup(stop_server, server)
        deadline = time.time() + SERVER_START_TIMEOUT
        while time.time() < deadline and server.poll() is None:
            with open(console) as f:
                if "listen on" in f.read():
                    return server
            time.sleep(0.05)
        with open(console) as f:
            self.fail("binkd server did not start:\n" + f.read())

    def carry(self, sender, receiver):
        """One binkd session: sender calls receiver and hands over what its
        outbound holds for it. binkd exits 0 even when the call failed, so
        the proof is the sender's flow file: it goes once everything was sent."""
        flow = sender.path("outbound", receiver.flow)
        self.assertTrue(os.path.exists(flow), "nothing to carry")
        server = self.start_server(receiver)
        poll = subprocess.run([BINKD, "-p", "-P", receiver.address, sender.binkd_cfg],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=SESSION_TIMEOUT)
        stop_server(server)
        self.assertFalse(os.path.exists(flow), poll.stderr)

    def run_ok(self, node, *words):
        r = node.run(*words, timeout=SESSION_TIMEOUT)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        return r

    def spread_announcement(self, nodes):
        """The first node announces itself; its RIP bundle goes down the line
        hop by hop, each node learning the route back through its predecessor."""
        first = nodes[0]
        self.run_ok(first, "announce")
        for before, node in zip(nodes, nodes[1:]):
            self.carry(before, node)
            self.assertEqual(len([n for n in os.listdir(node.path("inbound"))
                                  if n.endswith(".riz")]), 1)
            self.run_ok(node)
            self.assertIn(f"{first.address} {before.address} ", node.read("RIP_Base"))
            self.assertEqual(os.listdir(node.path("inbound")), [])

    def test_announcement_travels_through_binkd(self):
        self.spread_announcement(self.line_of_nodes(2))

    def test_arriving_bundle_starts_a_pass_through_binkds_exec(self):
        """The guide's binkd lines: binkd runs vask after a session that
        brought a RIP bundle, and the route is in the base without any
        other run of vask."""
        first, second = self.line_of_nodes(2)
        # binkd runs the command in its own directory: VASK names the
        # configuration, whose DIR is absolute.
        second.write("vask.cfg", second.read("vask.cfg").replace("DIR .", "DIR " + second.dir))
        with open(os.path.join(ROOT, "example", "node", "binkd-exec.cfg")) as f:
            lines = f.read()
        exec_line = next(line for line in lines.splitlines() if line.startswith("exec "))
        exec_line = exec_line.replace("/srv/ftn/vask/vask.cfg", second.path("vask.cfg"))
        exec_line = exec_line.replace("/usr/bin/vask", VASK)
        with open(second.binkd_cfg, "a") as f:
            f.write(exec_line + "\n")
        self.run_ok(first, "announce")
        server = self.start_server(second)
        subprocess.run([BINKD, "-p", "-P", second.address, first.binkd_cfg],
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=SESSION_TIMEOUT)
        deadline = time.time() + SESSION_TIMEOUT
        while time.time() < deadline and not (
                second.exists("RIP_Base") and first.address in second.read("RIP_Base")):
            time.sleep(0.1)
        stop_server(server)
        self.assertIn(f"{first.address} {first.address} ", second.read("RIP_Base"))
        self.assertEqual(os.listdir(second.path("inbound")), [])

    def send_file_and_netmail_back(self, nodes):
        """The last node sends a file and packs a netmail for the first one;
        both go back up the line as RIFs, relayed by every node between."""
        first, last = nodes[0], nodes[-1]
        self.spread_announcement(nodes)

        payload = os.urandom(70000) + bytes(range(256))
        with open(last.path("report.bin"), "wb") as f:
            f.write(payload)
        with open(last.path("mail", "2.msg"), "wb") as f:
            f.write(stored_message(LOCAL, f"\x01INTL 2:5020/1 2:5020/{last.number}\rHello one\r",
                                   orig=(5020, last.number), dest=(5020, 1)))
        self.run_ok(last, "send", "report.bin", "2:5020/1", "scan")
        self.assertTrue(last.exists("report.bin"), "sent without -kill: the file stays")

        back = nodes[::-1]
        for node, before in zip(back, back[1:]):
            self.carry(node, before)
            r = self.run_ok(before)
            if before is not first:
                self.assertIn("RIFs:   2 total,   0 for us,   2 forwarded", r.stderr)
        self.assertIn("RIFs:   2 total,   2 for us,   0 forwarded", r.stderr)

        with open(first.path("received", "report.bin"), "rb") as f:
            self.assertEqual(f.read(), payload)
        self.assertEqual(os.listdir(first.path("inbound")), [])
        [message] = os.listdir(first.path("mail"))
        with open(first.path("mail", message), "rb") as f:
            received = f.read()
        via = "".join(f"\x01Via {n.address}, relayed with VASK\r" for n in reversed(nodes[1:]))
        self.assertIn(("Hello one\r" + via).encode(), received)

    def test_file_and_netmail_go_to_a_link(self):
        self.send_file_and_netmail_back(self.line_of_nodes(2))

    def test_file_and_netmail_are_relayed_through_a_third_node(self):
        self.send_file_and_netmail_back(self.line_of_nodes(3))


@unittest.skipUnless(HAVE_CRASHMAIL, "crashmail is not installed")
class Crashmail(unittest.TestCase):
    def test_route_file_is_accepted_as_crashmail_routes(self):
        hub = linked_node(basic_config("2:5020/2", "INBOUND inbound", "STRIPDOMAIN yes",
                                       "WILDWORD *", 'ROUTELINE ROUTE "%1.*" "%0" 2:5020/2'),
                          "2:5020/2 2:5020/1\n", stamps=(), dirs=("inbound",))
        self.addCleanup(hub.cleanup)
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

    def test_guides_recipe_routes_netmail_to_a_direct_link(self):
        """The guide's vask.cfg, crashmail head file and cycle: netmail for a
        link that announced itself is routed to it, and netmail for a net
        behind a link goes through that link."""
        hub = Node([])
        self.addCleanup(hub.cleanup)
        example = os.path.join(ROOT, "example", "node")

        def local(name):
            with open(os.path.join(example, name)) as f:
                text = f.read()
            return text.replace("/srv/ftn", hub.dir).replace("/var/log/ftn", hub.dir)

        home = hub.path("vask")
        for sub in ("vask", "inbound", "netmail", "outbound", "tmp", "packets", "bad", "toss"):
            os.makedirs(hub.path(sub), exist_ok=True)
        hub.write("vask/vask.cfg", local("vask.cfg"))
        hub.write("vask/links.cfg", local("links.cfg"))
        hub.write("vask/RIP_Base", route("2:5020/2", "2:5020/2") + route("2:5020/3", "2:5020/3") +
                  route("2:5030/*", "2:5020/2"))
        hub.write("crashmail.head", local("crashmail.head"))
        # The cycle as the guide has it, with this machine's binkd call left
        # out (no binkd.cfg here).
        cycle = local("cycle").replace("/usr/sbin/binkd -p /etc/binkd/binkd.cfg", "true")
        script = hub.write("cycle", cycle)
        r = subprocess.run(["sh", script], capture_output=True, text=True, timeout=120,
                           env=dict(os.environ, PATH=os.path.dirname(VASK) + ":" +
                                    os.environ.get("PATH", "")))
        self.assertEqual((r.returncode, r.stdout), (0, ""), r.stderr)
        # CONSOLE warning: the first run's lines that concern the operator
        # only (a new node), nothing of an ordinary pass.
        self.assertNotIn("RIPs:", r.stderr)
        self.assertIn('ROUTE "2:5020/3.*" "2:5020/3" 2:5020/1\n', hub.read("vask/routes.inc"))

        for to in ("2:5020/3", "2:5030/9"):
            subprocess.run(["crashwrite", "DIR", hub.path("toss"), "FROMADDR", "2:5020/1",
                            "TOADDR", to, "FROMNAME", "Sysop", "TONAME", "Other",
                            "SUBJECT", "Hi", "TEXT", hub.path("crashmail.head")],
                           capture_output=True, check=True, timeout=30)
        toss = subprocess.run(["crashmail", "SETTINGS", hub.path("crashmail.prefs"),
                               "TOSSDIR", hub.path("toss"), "NOSECURITY"],
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(toss.returncode, 0, toss.stdout + toss.stderr)
        self.assertNotIn("No routing configured", hub.read("crashmail.log"))
        self.assertIn("Routed netmails:      2", hub.read("crashmail.log"))
        # Each netmail waits in a packet for its next hop.
        self.assertEqual(sorted(n for n in os.listdir(hub.path("outbound")) if n.endswith(".out")),
                         ["139c0002.out", "139c0003.out"])


if __name__ == "__main__":
    unittest.main()
