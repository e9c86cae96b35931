"""The speed benchmark of a processing pass ("vask scan"), run by hand.

It builds a node (bench/make_node.py: R routes, L links, M new advertisements
in the inbound, each to be passed on to the L - 1 other links), then runs
"vask scan" of every given executable on a fresh copy of the node, side by
side with the floor program (bench/floor.cpp), which does only the file work
a pass cannot avoid. It prints, per program: the median wall time, the
median CPU time (user and system, zip children included), the runs
that passed, the ratio to the floor, the time per input RIP, the system calls
per input RIP (one extra run under "strace -f -c", children included; "n/a"
without strace) and the peak RSS.

Usage:
    python3 bench/run.py [--vask NAME=PATH ...] [-R 2000] [-L 10] [-M 500]
                         [-n 5] [--mode external|stub|inprocess[,...]]
                         [--series] [--tiny] [--no-strace] [--keep]

    --vask NAME=PATH  an executable to measure, may be repeated (default:
                      VASK_BIN, else build/vask, named "vask")
    --mode            external:  ZIPCMD "zip -mj1" in vask.cfg (today's way)
                      stub:      ZIPCMD is a stand-in that writes the bundle
                                 (a list of the RIP sizes) and deletes the RIPs
                      inprocess: no ZIPCMD line (an executable that bundles
                                 by itself does so; one that does not uses its
                                 default zip command)
                      Several modes, comma-separated, give rows for each.
    --series          R in 1000, 4000, 16000, 100000 times M in 100, 500, 2000
    --tiny            R=200, L=3, M=20, one repetition (for the test suite)

The floors: in stub mode it reads and deletes the M inputs, writes
(L - 1) * M files of the sizes of the RIPs vask handed to the stand-in and
hands them to the same stand-in, bundle by bundle, as vask does (so the
stand-in's own work, deleting the RIPs as "zip -m" does, is on both sides);
in the other modes it reads and deletes the
inputs and writes files of the sizes of the bundles vask made (one per link
or more). The sizes
come from the first run that passed in that mode.

A vask run passes when it exits 0, its statistics line reports M new RIPs
and it leaves at least L bundles "riz*.riz" in out/. The column "x first" is how many
times faster a row is than the first row of its R, L and M (so "--mode
external,inprocess" with the old and the new executable shows today's pass
against the new default). After a series, the growth lines compare the time
per input RIP at the largest R with that at the smallest.

Each run is timed and waited for by the floor program's launcher ("floor
measure"), whose wait4 gives the peak RSS (ru_maxrss): the larger of vask's
own and that of its children (zip). The copy of the node is synced to disk
before each timed run, as a node's inbound is when a pass starts. Page
cache, disk and CPU are shared with whatever else runs: the CPU column is
the steadier figure on a busy machine. The exit status is 1 when a run failed.

Example (the figures of the README):
    python3 bench/run.py --vask before=/path/old/vask --vask after=build/vask \\
        -R 2000 -L 10 -M 500 -n 5 --mode stub
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# make_node sits beside this script; the node builder it uses is in tools/.
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from make_node import make_bench_node  # noqa: E402

SERIES_ROUTES = (1000, 4000, 16000, 100000)
SERIES_ADS = (100, 500, 2000)
MODES = ("external", "stub", "inprocess")
FLOOR = "floor"


class Run:
    """One timed process: wall and CPU seconds, peak RSS in KiB, failure text."""

    def __init__(self, measured, failure):
        self.seconds, self.cpu, self.rss_kib = measured
        self.failure = failure


class Row:
    """The runs of one program on one node configuration."""

    def __init__(self, config, mode, name):
        self.config, self.mode, self.name = config, mode, name
        self.runs = []
        self.syscalls = None

    def passed(self):
        return [r for r in self.runs if r.failure is None]


def default_vask():
    return os.path.abspath(os.environ.get("VASK_BIN", os.path.join(HERE, "..", "build", "vask")))


def parse_vask(text):
    name, sep, path = text.partition("=")
    if not sep or not name or not path:
        raise argparse.ArgumentTypeError("expected NAME=PATH, not " + text)
    if name == FLOOR:
        raise argparse.ArgumentTypeError("the name 'floor' is taken by the floor program")
    path = os.path.abspath(path)
    if not os.access(path, os.X_OK):
        raise argparse.ArgumentTypeError("not an executable: " + path)
    return name, path


def parse_modes(text):
    modes = text.split(",")
    for mode in modes:
        if mode not in MODES:
            raise argparse.ArgumentTypeError(f"unknown mode {mode}; choose from {', '.join(MODES)}")
    return modes


def compile_floor(workdir):
    exe = os.path.join(workdir, "floor")
    subprocess.run(["g++", "-O2", "-std=c++20", "-o", exe, os.path.join(HERE, "floor.cpp")],
                   check=True)
    return exe


def run_env():
    env = dict(os.environ, TZ="UTC")
    env.pop("VASK", None)   # vask would read that configuration file instead
    return env


def timed(launcher, argv, cwd, log):
    """Runs argv in cwd through the launcher, its output into log; answers
    (exit code, (wall seconds, CPU seconds, peak RSS in KiB))."""
    result = log + ".measure"
    with open(log, "wb") as out:
        subprocess.run([launcher, "measure", result, *argv], cwd=cwd, env=run_env(),
                       stdin=subprocess.DEVNULL, stdout=out, stderr=out, check=True)
    with open(result) as f:
        seconds, code, rss, cpu = f.read().split()
    return int(code), (float(seconds), float(cpu), int(rss))


def syscall_count(argv, cwd, workdir):
    """The system calls of argv and its children, by strace -f -c; None without strace."""
    strace = shutil.which("strace")
    if not strace:
        return None
    summary = os.path.join(workdir, "strace.txt")
    done = subprocess.run([strace, "-f", "-c", "-o", summary, "--", *argv], cwd=cwd,
                          env=run_env(), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0 or not os.path.exists(summary):
        return None
    with open(summary) as f:
        for line in f:
            words = line.split()
            if words and words[-1] == "total" and len(words) >= 4:
                return int(words[3])
    return None


def bundles(node):
    out = os.path.join(node, "out")
    if not os.path.isdir(out):
        return []
    return sorted(os.path.join(out, name) for name in os.listdir(out)
                  if re.fullmatch(r"riz\d{5}\.riz", name))


def check_pass(node, log, code, config):
    """Why a vask run failed, or None when it did what the benchmark asks."""
    if code != 0:
        return f"exit code {code}"
    with open(log, errors="replace") as f:
        text = f.read()
    found = re.search(r"\*!\* RIPs: +\d+ ignored, +(\d+) new", text)
    if not found:
        return "no RIP statistics line"
    if int(found.group(1)) != config["M"]:
        return f"{found.group(1)} new RIPs, not {config['M']}"
    if len(bundles(node)) < config["L"]:
        return f"{len(bundles(node))} bundles in out/, fewer than {config['L']}"
    return None


def floor_plan(node, mode):
    """The sizes of the files the floor writes, from a passed vask run's node."""
    sizes = []
    for bundle in bundles(node):
        if mode == "stub":
            with open(bundle) as f:
                sizes += [int(line) for line in f if line.strip()]
            sizes.append("zip")
        else:
            sizes.append(os.path.getsize(bundle))
    return sizes


class Bench:
    def __init__(self, args, workdir):
        self.args, self.workdir = args, workdir
        self.floor_exe = compile_floor(workdir)
        self.node = os.path.join(workdir, "node")
        self.logs = os.path.join(workdir, "logs")
        os.makedirs(self.logs)

    def fresh_copy(self, template):
        """A new copy of the node, written out to disk before the timed run, so
        that a pass that syncs the file system does not pay for the copying."""
        shutil.rmtree(self.node, ignore_errors=True)
        shutil.copytree(template, self.node, symlinks=True)
        os.sync()

    def template(self, config, mode):
        path = os.path.join(self.workdir, "template")
        shutil.rmtree(path, ignore_errors=True)
        zipcmd = {"external": "zip -mj1", "stub": self.floor_exe + " zip-stub",
                  "inprocess": None}[mode]
        return make_bench_node(path, config["R"], config["L"], config["M"], zipcmd)

    def vask_argv(self, path):
        return [path, "scan"]

    def floor_argv(self, plan):
        return [self.floor_exe, "pass", "inbound", "out", plan]

    def measure(self, config, mode):
        """The rows of every executable and the floor on one configuration."""
        template = self.template(config, mode)
        rows = [Row(config, mode, name) for name, _ in self.args.vask]
        floor = Row(config, mode, FLOOR)
        plan = os.path.join(self.workdir, "plan.txt")
        have_plan = False
        for rep in range(self.args.repetitions):
            for row, (_, exe) in zip(rows, self.args.vask):
                self.fresh_copy(template)
                log = os.path.join(self.logs, f"{row.name}.{mode}.{rep}.txt")
                code, measured = timed(self.floor_exe, self.vask_argv(exe), self.node, log)
                failure = check_pass(self.node, log, code, config)
                row.runs.append(Run(measured, failure and f"{failure} (see {log})"))
                if failure is None and not have_plan:
                    with open(plan, "w") as f:
                        f.write("".join(f"{size}\n" for size in floor_plan(self.node, mode)))
                    have_plan = True
            if have_plan:
                self.fresh_copy(template)
                log = os.path.join(self.logs, f"floor.{mode}.{rep}.txt")
                code, measured = timed(self.floor_exe, self.floor_argv(plan), self.node, log)
                floor.runs.append(Run(measured, None if code == 0 else f"exit code {code}"))
        if self.args.strace:
            for row, (_, exe) in zip(rows, self.args.vask):
                self.fresh_copy(template)
                row.syscalls = syscall_count(self.vask_argv(exe), self.node, self.workdir)
            if have_plan:
                self.fresh_copy(template)
                floor.syscalls = syscall_count(self.floor_argv(plan), self.node, self.workdir)
        return rows + [floor]


def median(row, field="seconds"):
    passed = row.passed()
    return statistics.median(getattr(r, field) for r in passed) if passed else None


def format_table(rows):
    """The table of results; ratios are to the floor of the same configuration and mode."""
    floors = {(id(r.config), r.mode): median(r) for r in rows if r.name == FLOOR}
    firsts = {}
    for row in rows:
        firsts.setdefault(id(row.config), median(row))
    header = ("R", "L", "M", "mode", "program", "median s", "cpu s", "passed", "x floor", "ms/RIP",
              "syscalls/RIP", "peak RSS MiB", "x first")
    lines = [header]
    for row in rows:
        m, cfg = median(row), row.config
        floor, first = floors.get((id(cfg), row.mode)), firsts[id(cfg)]
        lines.append((
            str(cfg["R"]), str(cfg["L"]), str(cfg["M"]), row.mode, row.name,
            f"{m:.3f}" if m is not None else "-",
            f"{median(row, 'cpu'):.3f}" if m is not None else "-",
            f"{len(row.passed())}/{len(row.runs)}",
            f"{m / floor:.2f}" if m and floor else "-",
            f"{1000 * m / cfg['M']:.3f}" if m is not None else "-",
            f"{row.syscalls / cfg['M']:.1f}" if row.syscalls is not None else "n/a",
            f"{max(r.rss_kib for r in row.runs) / 1024:.1f}" if row.runs else "-",
            f"{first / m:.2f}" if m and first else "-"))
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    return "\n".join("  ".join(cell.ljust(w) for cell, w in zip(line, widths)).rstrip()
                     for line in lines)


def growth_lines(rows):
    """Per program, mode and M: the wall and CPU time per input RIP at the
    largest R over those at the smallest."""
    lines = []
    keys = sorted({(r.name, r.mode, r.config["M"]) for r in rows})
    for name, mode, ads in keys:
        series = sorted(((r.config["R"], id(r)), r) for r in rows
                        if (r.name, r.mode, r.config["M"]) == (name, mode, ads))
        (low_r, _), low = series[0]
        (high_r, _), high = series[-1]
        if low_r == high_r or not low.passed() or not high.passed():
            continue
        lines.append(f"{name} {mode} M={ads}: time per RIP at R={high_r} over R={low_r}: "
                     f"wall {median(high) / median(low):.2f}, "
                     f"cpu {median(high, 'cpu') / max(median(low, 'cpu'), 1e-6):.2f}")
    return lines


def failures(rows):
    return [f"FAILED: {row.name} {row.mode} R={row.config['R']} M={row.config['M']}: {r.failure}"
            for row in rows for r in row.runs if r.failure is not None]


def configurations(args):
    if args.series:
        return [{"R": r, "L": args.links, "M": m} for r in SERIES_ROUTES for m in SERIES_ADS]
    return [{"R": args.routes, "L": args.links, "M": args.ads}]


def parse_args(argv):
    parser = argparse.ArgumentParser(
        description="Times 'vask scan' against the floor program.",
        formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("--vask", action="append", type=parse_vask, metavar="NAME=PATH")
    parser.add_argument("-R", "--routes", type=int, default=2000)
    parser.add_argument("-L", "--links", type=int, default=10)
    parser.add_argument("-M", "--ads", type=int, default=500)
    parser.add_argument("-n", "--repetitions", type=int, default=5)
    parser.add_argument("--mode", type=parse_modes, default=["external"])
    scope = parser.add_mutually_exclusive_group()
    scope.add_argument("--series", action="store_true")
    scope.add_argument("--tiny", action="store_true")
    parser.add_argument("--no-strace", dest="strace", action="store_false")
    parser.add_argument("--keep", action="store_true", help="keep the work directory and logs")
    args = parser.parse_args(argv)
    if args.tiny:
        args.routes, args.links, args.ads, args.repetitions = 200, 3, 20, 1
    if args.links < 2 or args.ads < 1 or args.routes < 0 or args.repetitions < 1:
        parser.error("need L >= 2, M >= 1, R >= 0 and at least one repetition")
    if not args.vask:
        args.vask = [parse_vask("vask=" + default_vask())]
    if len({name for name, _ in args.vask}) != len(args.vask):
        parser.error("two executables share a name")
    return args


def main(argv=None):
    args = parse_args(argv)
    # ZIPCMD is split at blanks, so the stand-in's path must hold none.
    workdir = tempfile.mkdtemp(prefix="vask_bench_")
    if any(c.isspace() for c in workdir):
        os.rmdir(workdir)
        sys.exit(f"the work directory {workdir!r} holds a blank; set TMPDIR")
    rows = []
    try:
        bench = Bench(args, workdir)
        for config in configurations(args):
            for mode in args.mode:
                rows += bench.measure(config, mode)
                if args.series:
                    print(f"done: R={config['R']} M={config['M']} {mode}", file=sys.stderr)
    finally:
        keep = args.keep or failures(rows)
        if not keep:
            shutil.rmtree(workdir, ignore_errors=True)
    print(f"{args.repetitions} repetition(s); wall times on a fresh copy of the node per run")
    print(format_table(rows))
    for line in growth_lines(rows) + failures(rows):
        print(line)
    if keep:
        print("work directory kept: " + workdir)
    return 1 if failures(rows) else 0


if __name__ == "__main__":
    sys.exit(main())
