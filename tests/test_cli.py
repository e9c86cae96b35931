"""The command line, exit codes, help, configuration failure and the lock."""
import fcntl
import os
import signal
import time
import unittest

from vasknode import basic_config, linked_node

ZERO_STATS = ("*!* RIPs:   0 ignored,   0 new,   0 better,   0 timed out,   0 filtered\n"
              "*!* RIFs:   0 total,   0 for us,   0 forwarded,   0 held\n")


class NodeTest(unittest.TestCase):
    """A node 2:5020/1 without links."""

    def setUp(self):
        self.node = linked_node(basic_config(), stamps=())

    def tearDown(self):
        self.node.cleanup()


class CommandLine(NodeTest):

    def test_help_in_capitals_prints_only_help(self):
        r = self.node.run("HELP")
        self.assertEqual(r.returncode, 0)
        self.assertIn("*!* VASK command syntax is: vask {command flags args}...\n", r.stderr)
        self.assertIn("***     help                           - print this\n", r.stderr)
        self.assertTrue(r.stderr.endswith(ZERO_STATS), r.stderr)
        self.assertEqual(r.stdout, "")
        self.assertFalse(self.node.exists("TheVask.!!!"))

    def test_send_without_arguments(self):
        r = self.node.run("send", "file.zip")
        self.assertEqual(r.returncode, 4)
        self.assertIn("Error: No filename or address for SEND command given\n", r.stderr)

    def test_off_alone(self):
        r = self.node.run("off")
        self.assertEqual(r.returncode, 4)
        self.assertIn("Error: No address for OFF command given\n", r.stderr)

    def test_send_with_bad_address_goes_on(self):
        r = self.node.run("send", "file.zip", "nonsense", "off")
        self.assertEqual(r.returncode, 2 | 4, r.stderr)
        self.assertIn("Error: Send failed\n", r.stderr)
        self.assertIn("Non-digit in number nonsense", r.stderr)
        self.assertIn("No address for OFF command given", r.stderr)

    def test_no_words_and_unknown_word_scan(self):
        for words in ((), ("bogus",), ("help", "scan")):
            node = linked_node(basic_config(), stamps=())
            r = node.run(*words)
            node.cleanup()
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("*!* Vask - FTN Automatic Routing System, Version 28\n", r.stderr)
            # The processing pass ran: the first run announces the node.
            self.assertIn("*** Announcing our address: 2:5020/1.0@fidonet\n", r.stderr)

    def test_missing_config(self):
        os.remove(self.node.path("vask.cfg"))
        r = self.node.run("scan", env={"VASK": ""})
        self.assertEqual(r.returncode, 16)
        self.assertTrue(r.stderr.startswith(
            "Setup loader failed\nException in parse_config: Can't open config ("), r.stderr)
        self.assertIn("Can't configure self, stopped.\n", r.stderr)
        # The statistics still close the run, in colour by default.
        self.assertIn("\x1b[0mRIPs:   0 ignored,", r.stderr)

    def test_config_from_environment(self):
        os.rename(self.node.path("vask.cfg"), self.node.path("other.cfg"))
        r = self.node.run("help", env={"VASK": self.node.path("other.cfg")})
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_config_without_address(self):
        self.node.write("vask.cfg", "; nothing here\n\nANSI no\n")
        r = self.node.run()
        self.assertEqual(r.returncode, 16)
        self.assertIn("Not a single address defined!", r.stderr)

    def test_malformed_config_lines_do_not_crash(self):
        self.node.write("vask.cfg", "ADDRESS 2:5020/1\nANSI maybe\nPINGPERIOD 10 m\n"
                        "CMDLIMIT x\nWHATEVER\nHOLD\n" + "X" * 5000 + "\nDIR .\n")
        r = self.node.run("help")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Value (maybe) of boolean option (ANSI) is not 'Yes' or 'No', "
                      "'No' assumed at vask.cfg:2", r.stderr)
        self.assertIn("Unknown modifier in PINGPERIOD, days assumed at vask.cfg:3", r.stderr)
        self.assertIn("Config: CMDLIMIT < 100: x at vask.cfg:4", r.stderr)
        self.assertIn("Vask.CFG: Unknown parameter WHATEVER at vask.cfg:5", r.stderr)
        self.node.write("vask.cfg", "ADDRESS 2:5020/1\n\n; aka\nAKA 2:5020/\n")
        r = self.node.run("scan")
        self.assertEqual(r.returncode, 16)
        self.assertIn("Domain/zone/net without node number: 2:5020/", r.stderr)
        self.assertIn("at vask.cfg:4)", r.stderr)

    def test_empty_home_directory_is_the_start_directory(self):
        self.node.write("vask.cfg", "ADDRESS 2:5020/1\nANSI no\nDIR\n")
        r = self.node.run("scan")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(self.node.exists("RIP_Base"))

    def test_log_file_gets_plain_lines(self):
        self.node.write("vask.cfg", "LOG vask.log\n" + "\n".join(basic_config()) + "\n")
        self.node.run("help")
        log = self.node.read("vask.log")
        self.assertIn("--- Started: ", log)
        self.assertIn("*!* VASK command syntax is", log)
        self.assertIn("*!* RIPs:   0 ignored", log)

    def test_link_base_that_cannot_be_written_ends_the_run_as_unhandled(self):
        os.mkdir(self.node.path("links1.dat"))
        r = self.node.run("off", "2:5030/1")
        self.assertEqual(r.returncode, 16, r.stderr)
        self.assertEqual(r.stderr.count("Error: links::save_base: Can't create links1.dat ("), 1,
                         r.stderr)
        self.assertIn("Unhandled exception, VASK stopped.\n", r.stderr)
        self.assertTrue(r.stderr.endswith(ZERO_STATS), r.stderr)

    def test_relative_home_directory(self):
        home = self.node.path("home")
        os.mkdir(home)
        self.node.write("vask.cfg", "ADDRESS 2:5020/1\nANSI no\nDIR home\n")
        self.node.write("home/links.cfg", "")
        self.node.write("home/links.dat", "")
        r = self.node.run("scan")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Can't create lock file", r.stderr)


class Lock(NodeTest):

    def test_second_instance_waits_and_stops_on_interrupt(self):
        lock_path = self.node.path("TheVask.!!!")
        with open(lock_path, "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            proc = self.node.start("scan")
            time.sleep(1.5)
            proc.send_signal(signal.SIGINT)
            out, err = proc.communicate(timeout=10)
            self.assertEqual(proc.returncode, 0, err)
            self.assertIn("*!* Other VASK works on this machine, sleeping...\n", err)
            self.assertTrue(os.path.exists(lock_path))
            self.assertTrue(err.endswith(ZERO_STATS), err)

    def test_lock_path_in_missing_directory(self):
        self.node.write("vask.cfg", "ADDRESS 2:5020/1\nANSI no\nDIR /nonexistent/home\n")
        r = self.node.run("scan")
        self.assertEqual(r.returncode, 16)
        self.assertIn("Error: ilock::lock(): Can't create lock file /nonexistent/home/TheVask.!!! (2: No such file or directory)",
                      r.stderr)
        self.assertIn("Unhandled exception, VASK stopped.\n", r.stderr)


if __name__ == "__main__":
    unittest.main()
