"""The node operator's side: the log (every error reaches it, with its time,
ending in the exit code), a quiet console under cron, `vask check`, the
route queries, the words a mistyped command line may hold, and a first
start."""
import json
import os
import re
import time
import unittest

from vasknode import Node, basic_config, linked_node, make_node, route

STAMP = r"\d\d [A-Z][a-z][a-z] \d\d:\d\d:\d\d "


def log_lines(node, name="vask.log"):
    return node.read(name).splitlines()


class Log(unittest.TestCase):

    def node(self, *config):
        node = linked_node(list(config), stamps=())
        self.addCleanup(node.cleanup)
        return node

    def test_lines_before_the_log_line_reach_the_log_with_their_time(self):
        node = self.node("ADDRESS 2:5020/1", "ANSI no", "INBUOND inbound", "LOG vask.log", "DIR .")
        r = node.run("scan")
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = log_lines(node)
        self.assertEqual(lines[:2], ["", lines[1]])
        self.assertTrue(lines[1].startswith("--- Started: "), lines)
        self.assertRegex(lines[2], "^" + STAMP +
                         r"Error: Vask.CFG: Unknown parameter INBUOND at vask.cfg:3$")
        self.assertRegex(lines[3], "^" + STAMP + r"\*!\* Vask - FTN Automatic Routing System")
        self.assertRegex(lines[-1], "^" + STAMP + "--- Exit code 0$")
        self.assertTrue(all(re.match(STAMP, line) for line in lines[2:]), lines)
        # The console keeps its lines as they were.
        self.assertIn("\nError: Vask.CFG: Unknown parameter INBUOND at vask.cfg:3\n",
                      "\n" + r.stderr)

    def test_without_logtime_lines_have_no_time(self):
        node = self.node("ADDRESS 2:5020/1", "ANSI no", "LOG vask.log", "LOGTIME no", "DIR .")
        r = node.run("send", "x")
        self.assertEqual(r.returncode, 4)
        lines = log_lines(node)
        self.assertIn("Error: No filename or address for SEND command given", lines)
        self.assertEqual(lines[-1], "--- Exit code 4")

    def test_fatal_texts_reach_the_log(self):
        # The bad address stops the reading before the LOG line: the rest of
        # the file is still read for it.
        node = self.node("ADDRESS 2:5020/1", "ANSI no", "AKA 2:5020/", "LOG vask.log")
        r = node.run("scan")
        self.assertEqual(r.returncode, 16)
        self.assertTrue(r.stderr.startswith("Setup loader failed\nException in "), r.stderr)
        log = node.read("vask.log")
        for text in ("Setup loader failed\n", "Exception in addr::addr",
                     "Can't configure self, stopped.\n", "--- Exit code 16\n"):
            self.assertIn(text, log)
        node = self.node("ADDRESS 2:5020/1", "ANSI no", "LOG vask.log", "DIR .")
        os.remove(node.path("links.cfg"))
        r = node.run("scan")
        self.assertEqual(r.returncode, 16)
        log = node.read("vask.log")
        self.assertRegex(log, STAMP + "Error: links::load_user: Can't open ./links.cfg")
        self.assertRegex(log, STAMP + "Unhandled exception, VASK stopped.\n")


class QuietConsole(unittest.TestCase):

    def test_idle_run_prints_nothing_but_logs_everything(self):
        node = make_node("2:5020/1", ["2:5020/2"], [route("2:5020/1", "2:5020/1")],
                         "CONSOLE warning", "LOG vask.log")
        self.addCleanup(node.cleanup)
        r = node.run()
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        log = node.read("vask.log")
        self.assertIn("*!* Vask - FTN Automatic Routing System, Version 28", log)
        self.assertIn("*!* RIPs:   0 ignored", log)
        # What is wrong still reaches the console; what the operator asks
        # for too.
        r = node.run("snd")
        self.assertEqual(r.stderr, "Warning: Unknown word snd ignored\n")
        node.write("vask.cfg", node.read("vask.cfg").replace("CONSOLE warning", "CONSOLE error"))
        r = node.run("help", "scan")
        self.assertIn("***     help                           - print this\n", r.stderr)
        self.assertNotIn("RIPs:", r.stderr)

    def test_unknown_level_is_an_error(self):
        node = Node(basic_config("2:5020/1", "CONSOLE loud"))
        self.addCleanup(node.cleanup)
        r = node.run("--version")
        self.assertIn("Error: Value (loud) of CONSOLE is not debug, info, notice, warning or "
                      "error, ignored at vask.cfg:4\n", r.stderr)


class Words(unittest.TestCase):

    def setUp(self):
        self.node = make_node("2:5020/1", ["2:5020/2"],
                              [route("2:5020/1", "2:5020/1"), route("2:5020/2", "2:5020/2"),
                               route("2:5030/*", "2:5020/2")])
        self.addCleanup(self.node.cleanup)

    def test_help_and_version_need_no_node(self):
        empty = Node([])
        self.addCleanup(empty.cleanup)
        os.remove(empty.path("vask.cfg"))
        for word in ("--help", "-h", "help"):
            r = empty.run(word, env={"VASK": ""})
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("VASK command syntax is", r.stderr)
            self.assertNotIn("Setup loader failed", r.stderr)
        r = empty.run("--version", env={"VASK": ""})
        self.assertEqual((r.returncode, r.stdout), (0, "vask 28\n"))
        self.assertEqual(os.listdir(empty.dir), ["msgid.dat"])

    def test_unknown_word_warns_and_the_pass_still_runs(self):
        r = self.node.run("snd", "report.txt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Warning: Unknown word snd ignored\n", r.stderr)
        self.assertIn("Warning: Unknown word report.txt ignored\n", r.stderr)
        self.assertIn("RIPs:", r.stderr)

    def test_unknown_send_option_is_refused(self):
        self.node.write("report.txt", "data")
        r = self.node.run("send", "-kil", "report.txt", "2:5030/7")
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("Error: Send failed\nError: send: Unknown option -kil (report.txt)\n",
                      r.stderr)
        self.assertTrue(self.node.exists("report.txt"))
        routed = self.node.path("routed")
        self.assertEqual(os.listdir(routed) if os.path.exists(routed) else [], [])
        r = self.node.run("send", "-K", "report.txt", "2:5030/7")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(self.node.exists("report.txt"))

    def test_off_never_takes_the_nodes_own_address(self):
        self.node.run("scan")  # the base as vask writes it
        base = self.node.read("RIP_Base")
        for pattern in ("2:*/*", "*:*/*@*", "2:5020/*", "2:5020/1"):
            r = self.node.run("off", pattern, "scan")
            self.assertEqual(r.returncode, 2, r.stderr)
            self.assertIn("Error: Off failed\nError: off_command: ", r.stderr)
            self.assertIn("takes in this node's own address (2:5020/1.0@fidonet)", r.stderr)
            self.assertEqual(self.node.read("RIP_Base"), base)
            self.assertEqual(os.listdir(self.node.path("out")) if self.node.exists("out") else [],
                             [])

    def test_off_of_nothing_stored_warns_and_reports_nothing(self):
        r = self.node.run("off", "2:5040/9")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Warning: No stored route matches 2:5040/9.0@fidonet, no loss reported\n",
                      r.stderr)
        self.assertNotIn("Broadcasting", r.stderr)
        r = self.node.run("off", "2:5030/*")
        self.assertIn("Removing route to 2:5030/*.0@fidonet via 2:5020/2.0@fidonet", r.stderr)


class RouteQueries(unittest.TestCase):

    def setUp(self):
        stamp = int(time.time()) - 3 * 3600 - 65
        self.node = make_node(
            "2:5020/1", ["2:5020/2"],
            [route("2:5020/1", "2:5020/1"),
             f"2:5030/*.0@fidonet 2:5020/2.0@fidonet 0/0/0 0:4:10 2 {stamp} + - !\n",
             route("2:5030/7", "2:5020/9"),
             f"2:5040/*.0@fidonet 2:5020/2.0@fidonet 0/0/0 0:0:1 1 {stamp} + -RIF !\n"],
            "HOLD 2:5020/9")
        self.addCleanup(self.node.cleanup)

    def test_route_names_the_route_the_hop_and_the_flow_file(self):
        r = self.node.run("route", "2:5030/8")
        self.assertEqual(r.returncode, 0, r.stderr)
        outbound = os.path.join(self.node.dir, "outbound")
        self.assertEqual(r.stdout, f"""route to 2:5030/8.0@fidonet
  destination  2:5030/*.0@fidonet (covers it)
  next hop     2:5020/2.0@fidonet (a link)
  hops         2
  age          3h 1m 5s (stored {time.strftime("%Y-%m-%d %H:%M:%S",
                                               time.gmtime(int(time.time()) - 3 * 3600 - 65))})
  transit      0/0/0 0:4:10
  flags        + - !
  outbound     {outbound}/139c0002.dlo
""")
        self.assertNotIn("Processing", r.stderr)

    def test_exact_route_held_hop_and_no_route(self):
        r = self.node.run("route", "2:5030/7")
        self.assertIn("  destination  2:5030/7.0@fidonet (exact)\n", r.stdout)
        self.assertIn("  next hop     2:5020/9.0@fidonet (not a link)\n", r.stdout)
        self.assertIn("/outbound/139c0009.hlo\n", r.stdout)
        for words, code in ((("route", "2:5040/1"), 2), (("route", "2:5099/1"), 2),
                            (("route",), 4)):
            r = self.node.run(*words)
            self.assertEqual(r.returncode, code, r.stderr)
        # A route without RIFs carries no files or netmail of this node.
        self.assertEqual(self.node.run("route", "2:5040/1").stdout,
                         "no route to 2:5040/1.0@fidonet\n")
        self.assertEqual(self.node.run("route", "2:5020/1.3").stdout,
                         "2:5020/1.3@fidonet belongs to this node\n")
        r = self.node.run("route", "nonsense")
        self.assertEqual(r.returncode, 2)
        self.assertIn("Error: Route failed\n", r.stderr)

    def test_routes_prints_the_base_and_writes_the_route_file(self):
        self.assertFalse(self.node.exists("routes.inc"))
        r = self.node.run("routes")
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual(len(lines), 5)
        self.assertRegex(lines[0], r"^Destination +Next hop +Hops +Age +Flags$")
        hop = lines[0].index("Next hop")
        self.assertEqual({line[hop:hop + 7] for line in lines[1:]}, {"2:5020/"}, lines)
        self.assertRegex(lines[4], r"^2:5040/\*\.0@fidonet +2:5020/2\.0@fidonet +1 +3h 1m \d+s +\+ -RIF !$")
        self.assertIn("2:5020/2@fidonet 2:5030/All@fidonet\n", self.node.read("routes.inc"))

        r = self.node.run("routes", "--json")
        self.assertEqual(r.returncode, 0, r.stderr)
        routes = json.loads(r.stdout)
        self.assertEqual([x["destination"] for x in routes],
                         ["2:5020/1.0@fidonet", "2:5030/*.0@fidonet", "2:5030/7.0@fidonet",
                          "2:5040/*.0@fidonet"])
        self.assertEqual(routes[1]["transit"], 250)
        self.assertEqual((routes[3]["minus"], routes[3]["plus"]), (["RIF"], []))
        self.assertGreaterEqual(routes[3]["age"], 3 * 3600 + 65)


class Check(unittest.TestCase):

    def setUp(self):
        self.node = make_node("2:5020/1", ["2:5020/2"], [route("2:5030/*", "2:5020/2")],
                              "BUSYWAIT 30")
        self.addCleanup(self.node.cleanup)

    def check(self):
        before = sorted(os.listdir(self.node.dir))
        r = self.node.run("check")
        self.assertEqual(sorted(os.listdir(self.node.dir)), before, "check wrote something")
        return r

    def test_a_sound_node_passes(self):
        r = self.check()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("*!* Check: no problems found\n", r.stderr)
        self.assertNotIn("Vask - FTN", r.stderr)

    def test_every_problem_is_named_with_its_file_and_line(self):
        config = self.node.read("vask.cfg")
        self.node.write("vask.cfg", config + "DBTIMEOUT 8d\nVASKMAIL nowhere\nINBUOND x\n"
                        "RECEIVED inbound\n")
        self.node.write("links.cfg", "2:5020/1 2:5020/2 WILD=NET\n2:5020/7 2:5020/3 FOO\n"
                        "2:5020/1\n")
        self.node.write("links.dat", "2:5020/1 2:5020/2 1 2 3\n")
        self.node.write("net.ad", "2:5021/* !2d\n2:5022/* %x\n")
        self.node.write("ok.ap", "2:5020/2\n")
        self.node.write("RIP_Base", self.node.read("RIP_Base") + "2:5040/1 2:5020/2 1/2 0:0:1 1 9 + - !\n")
        r = self.check()
        self.assertEqual(r.returncode, 2, r.stderr)
        d = "."
        for expected in (
                "Warning: Value (8d) of DBTIMEOUT is plain seconds, \"d\" ignored at vask.cfg:9",
                "Error: Vask.CFG: Unknown parameter INBUOND at vask.cfg:11",
                "Warning: VASKMAIL directory nowhere does not exist at vask.cfg:10",
                "Error: parse_config: RECEIVED may not be INBOUND (inbound) at vask.cfg:12",
                "Warning: Own address 2:5020/7.0@fidonet towards 2:5020/3.0@fidonet is not one "
                f"of this node's addresses at {d}/links.cfg:2",
                f"Warning: Unknown modifier FOO in 2:5020/7 2:5020/3 FOO at {d}/links.cfg:2",
                "Error: links::add_user: Incorrect line in links.cfg (2:5020/1 at "
                f"{d}/links.cfg:3)",
                "Error: links::add_base: Incorrect line in links.dat (2:5020/1 2:5020/2 1 2 3 "
                f"at {d}/links.dat:1)",
                f"Error: Unknown modifier %x at {d}/net.ad:2",
                f"Error: approve::load_line: Syntax error in .ap line (2:5020/2 at {d}/ok.ap:1)",
                f"Error: base::add: Base date format incorrect (2:5040/1 2:5020/2 1/2 0:0:1 1 9 + - ! at "
                f"{d}/RIP_Base:2)",
                "*!* Check: 11 problems found"):
            self.assertIn(expected + "\n", r.stderr)

    def test_first_start_needs_no_link_base(self):
        os.remove(self.node.path("links.dat"))
        os.remove(self.node.path("RIP_Base"))
        r = self.check()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("*** ./links.dat does not exist yet: the next run makes it\n", r.stderr)
        r = self.node.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("*** No ./links.dat yet: it is made at the end of the run\n", r.stderr)
        self.assertEqual(self.node.read("links.dat"),
                         "2:5020/1.0@fidonet 2:5020/2.0@fidonet 0 0 0 0 0 0 0 0 0 0 0 : : !\n")
        self.assertEqual(self.node.run("check").returncode, 0)


if __name__ == "__main__":
    unittest.main()
