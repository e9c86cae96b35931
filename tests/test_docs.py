"""The operator's documentation: the manual page renders without warnings,
and the example vask.cfg and links.cfg of the guide are read without a
complaint by the program itself."""
import os
import re
import shutil
import subprocess
import unittest

from node import Node

ROOT = os.path.join(os.path.dirname(__file__), "..")


def first_block_after(heading):
    """The first fenced block of the guide after the given heading."""
    with open(os.path.join(ROOT, "docs", "operator.md")) as f:
        text = f.read()
    section = text[text.index("\n" + heading + "\n"):]
    return re.search(r"```\n(.*?)```", section, re.S).group(1)


class Docs(unittest.TestCase):
    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_manual_page_renders_without_warnings(self):
        r = subprocess.run(["groff", "-ww", "-z", "-man", os.path.join(ROOT, "vask.1")],
                           capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stderr), (0, ""))

    def test_example_configuration_is_read_without_complaint(self):
        node = Node([])
        self.addCleanup(node.cleanup)
        config = first_block_after("## vask.cfg")
        # The example's directories live under /srv/ftn and /var/log/ftn;
        # here under the node.
        config = config.replace("/srv/ftn", node.dir).replace("/var/log/ftn", node.dir)
        home = next(line.split()[1] for line in config.splitlines()
                    if line.startswith("DIR "))
        os.makedirs(home)
        node.write("vask.cfg", config)
        with open(os.path.join(home, "links.cfg"), "w") as f:
            f.write(first_block_after("## links.cfg"))
        for empty in ("links.dat", "RIP_Base"):
            open(os.path.join(home, empty), "w").close()
        shutil.copy(node.path("msgid.dat"), home)
        r = node.run("help")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        self.assertNotIn("Unknown parameter", r.stderr)


if __name__ == "__main__":
    unittest.main()
