"""The benchmark at its tiny size: it runs, prints its table, and reports a
pass that did not do the work as failed."""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

from vasknode import VASK

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench", "run.py")


def sanitized():
    """Whether the program under test is built with AddressSanitizer."""
    with open(VASK, "rb") as f:
        return b"__asan_init" in f.read()


def bench(*args):
    return subprocess.run([sys.executable, RUNNER, "--tiny", *args], capture_output=True,
                          text=True, timeout=60)


def table_rows(stdout):
    """The table's rows as cells by column name, by (mode, program). Column
    names may hold a space; columns are set apart by two or more."""
    lines = stdout.splitlines()
    start = next(i for i, line in enumerate(lines) if line.split()[:3] == ["R", "L", "M"])
    names = re.split(r" {2,}", lines[start].strip())
    rows = {}
    for line in lines[start + 1:]:
        cells = line.split()
        if len(cells) == len(names) and cells[0].isdigit():
            row = dict(zip(names, cells))
            rows[(row["mode"], row["program"])] = row
    return rows


class TinyBenchmark(unittest.TestCase):
    def test_table_for_vask_and_floor_in_each_mode(self):
        done = bench("--vask", "vask=" + VASK, "--mode", "external,stub")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotIn("FAILED", done.stdout)
        rows = table_rows(done.stdout)
        self.assertEqual(set(rows), {(m, p) for m in ("external", "stub")
                                     for p in ("vask", "floor")}, done.stdout)
        # strace counts the calls when it is there; a sanitized program (whose
        # leak check refuses to run under a tracer) is not counted either.
        has_strace = shutil.which("strace") is not None
        for (mode, program), cells in rows.items():
            with self.subTest(mode=mode, program=program):
                self.assertEqual([cells["R"], cells["L"], cells["M"]], ["200", "3", "20"])
                self.assertEqual(cells["passed"], "1/1")
                self.assertGreater(float(cells["median s"]), 0)
                self.assertGreater(float(cells["x floor"]), 0)
                self.assertGreater(float(cells["peak RSS MiB"]), 0)
                if has_strace and not (program == "vask" and sanitized()):
                    self.assertGreater(float(cells["syscalls/RIP"]), 0)
                else:
                    self.assertEqual(cells["syscalls/RIP"], "n/a")
        self.assertEqual(rows[("stub", "floor")]["x floor"], "1.00")

    def test_a_pass_that_stores_nothing_fails(self):
        scratch = tempfile.mkdtemp(prefix="vask_bench_test_")
        self.addCleanup(shutil.rmtree, scratch)
        idle = os.path.join(scratch, "idle")
        with open(idle, "w") as f:
            f.write("#!/bin/sh\necho '*!* RIPs:   0 ignored,   0 new,   0 better' >&2\n")
        os.chmod(idle, stat.S_IRWXU)
        done = bench("--vask", "idle=" + idle, "--no-strace")
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("FAILED: idle external R=200 M=20: 0 new RIPs, not 20", done.stdout)
        self.assertEqual(table_rows(done.stdout)[("external", "idle")]["passed"], "0/1")
        kept = done.stdout.split("work directory kept: ")[-1].strip()
        self.assertTrue(os.path.isdir(kept), done.stdout)
        shutil.rmtree(kept)


if __name__ == "__main__":
    unittest.main()
