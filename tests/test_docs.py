"""The operator's documentation: the manual page renders without warnings,
and the example vask.cfg and links.cfg of the guide are read without a
complaint by the program itself."""
import os
import re
import shutil
import subprocess
import unittest

from vasknode import Node

ROOT = os.path.join(os.path.dirname(__file__), "..")


def first_block_after(heading, skip=0):
    """The first fenced block of the guide after the given heading (or the
    one after skip more)."""
    with open(os.path.join(ROOT, "docs", "operator.md")) as f:
        text = f.read()
    section = text[text.index("\n" + heading + "\n"):]
    return re.findall(r"```\n(.*?)```", section, re.S)[skip]


class Docs(unittest.TestCase):
    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_manual_page_renders_without_warnings(self):
        r = subprocess.run(["groff", "-ww", "-z", "-man", os.path.join(ROOT, "vask.1")],
                           capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stderr), (0, ""))

    def test_example_configuration_passes_the_check(self):
        node = Node([])
        self.addCleanup(node.cleanup)
        config = first_block_after("## vask.cfg")
        # The example's directories live under /srv/ftn and /var/log/ftn;
        # here under the node.
        config = config.replace("/srv/ftn", node.dir).replace("/var/log/ftn", node.dir)
        home = next(line.split()[1] for line in config.splitlines()
                    if line.startswith("DIR "))
        for sub in (home, node.path("inbound"), node.path("netmail")):
            os.makedirs(sub)
        node.write("vask.cfg", config)
        with open(os.path.join(home, "links.cfg"), "w") as f:
            f.write(first_block_after("## links.cfg"))
        r = node.run("check")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Check: no problems found", r.stderr)
        # The first run says what the guide's first start says, and the
        # second run nothing.
        first_start = first_block_after("### First start").replace("/srv/ftn", node.dir)
        r = node.run()
        self.assertEqual((r.returncode, r.stderr), (0, first_start))
        self.assertEqual(node.run().stderr, "")
    def test_example_node_directory_holds_the_guides_files(self):
        blocks = {"vask.cfg": "## vask.cfg", "links.cfg": "## links.cfg",
                  "crashmail.head": "### crashmail's routes", "cycle": "### The cycle",
                  "binkd-exec.cfg": "### Routes in seconds: binkd starts vask"}
        for name, heading in blocks.items():
            with open(os.path.join(ROOT, "example", "node", name)) as f:
                self.assertEqual(f.read(), first_block_after(heading), name)
        with open(os.path.join(ROOT, "example", "node", "crontab")) as f:
            cron_line = f.read().splitlines()[-1]
        self.assertEqual(cron_line + "\n", first_block_after("### The cycle", 1))

if __name__ == "__main__":
    unittest.main()
