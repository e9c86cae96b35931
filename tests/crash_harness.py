"""Ends vask at many exact points of a busy processing pass of the hub
(crash_net), runs it again to the end on the same directory and compares what
the two runs left with what one undisturbed run leaves. In the busy-mailer
mode the mailer holds one link busy during the killed run (most kills land
while the pass waits for it) and ends its session before the rerun; the
undisturbed run is then one pass with the link busy and one after.

The points are the fault points of a vask built with VASK_FAULTS (see
src/port/fault.h): every call that changes the file system. The undisturbed
pass counts them; a killed run ends itself, as SIGKILL would, at the one
named in VASK_FAULT_AT. Sleeps return at once (VASK_FAULT_NO_SLEEP), so a
wait for the busy link takes no time, only points.

    crash_harness.py [points] [seed...]     (defaults: 50 points, seeds 1 and 2)

prints, per seed, how many kills landed and every difference, and exits 1 when
there is one. VASK_FAULT_BIN names the executable (build-faults/vask by
default)."""
import collections
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile

import crash_net
from crash_outcome import collect, compare, error_lines, group

RUN_TIMEOUT = 120
# Kills tried at once: each is a few short runs, mostly waiting on the disk.
WORKERS = 2
VASK = os.path.abspath(os.environ.get("VASK_FAULT_BIN") or os.path.join(
    os.path.dirname(__file__), "..", "build-faults", "vask"))

Reference = collections.namedtuple("Reference", "outcome points dir waits")
# The kill at fault point `at` (from 1; None: no kill).
Point = collections.namedtuple("Point", "at landed diffs")

WAITING = "waiting..."


def fault_build_missing():
    """Why the crash test cannot run, or None when it can."""
    if os.access(VASK, os.X_OK):
        return None
    return (f"no vask with fault points at {VASK}: build one with cmake -S . -B build-faults "
            "-DVASK_FAULTS=ON -DVASK_TESTS=OFF && cmake --build build-faults --target vask "
            "(scripts/test does), or name it in VASK_FAULT_BIN")


def copy_of(template, work, name):
    target = os.path.join(work, name)
    shutil.copytree(template, target)
    return target


def run_to_end(node_dir, *words, **faults):
    """Runs vask to its end (faults: further VASK_FAULT_* settings); answers
    its exit code and its output. vask runs in its own process group (zip
    and unzip children share it), its output into a file so that a full pipe
    never holds it up."""
    env = dict(os.environ, TZ="UTC", VASK_FAULT_NO_SLEEP="1", **faults)
    with tempfile.TemporaryFile(mode="w+") as log:
        proc = subprocess.Popen([VASK, *words], cwd=node_dir, env=env, stdin=subprocess.DEVNULL,
                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            code = proc.wait(RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            # A run that hangs is a difference like any other: its output
            # says where it stood.
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            code = f"timeout after {RUN_TIMEOUT}s"
        log.seek(0)
        return code, log.read()


def counted_run(node_dir):
    """An undisturbed run; answers its exit code, its output and the number
    of fault points it passed."""
    with tempfile.NamedTemporaryFile(mode="r") as count:
        code, output = run_to_end(node_dir, VASK_FAULT_COUNT=count.name)
        return code, output, int(count.read() or 0)


def reference(template, work):
    """One undisturbed pass over a copy of the template (and one more once the
    mailer let go of a link it held busy), and the fault points of the first."""
    node_dir = copy_of(template, work, "reference")
    code, output, points = counted_run(node_dir)
    waits = output.count(WAITING)
    if code == 0 and crash_net.release_mailer(node_dir):
        code, later = run_to_end(node_dir)
        output += later
    if code != 0 or error_lines(output):
        raise RuntimeError(f"the reference run failed (exit {code}):\n{output[-3000:]}")
    return Reference(collect(node_dir, output), points, node_dir, waits)


def kill_at(node_dir, at):
    """Runs vask, ending it at fault point `at` (None: lets it end); answers
    whether the kill landed on a running process."""
    if at is None:
        code, _ = run_to_end(node_dir)
    else:
        code, _ = run_to_end(node_dir, VASK_FAULT_AT=str(at))
    return code == -signal.SIGKILL


def base_loads(node_dir):
    """A further scan must not complain about the route base."""
    code, output = run_to_end(node_dir, "scan")
    return group("route base complaint in a further scan",
                 [line for line in error_lines(output) if "base" in line.lower()])


def crash_point(template, work, name, at, ref):
    """A kill at fault point `at`, a rerun to the end, and the differences found."""
    node_dir = copy_of(template, work, name)
    try:
        landed = kill_at(node_dir, at)
        crash_net.release_mailer(node_dir)
        code, output = run_to_end(node_dir)
        diffs = compare(ref.outcome, collect(node_dir, output))
        if code != 0:
            diffs.append(f"rerun exit code {code}")
        return Point(at, landed, diffs + base_loads(node_dir))
    finally:
        shutil.rmtree(node_dir, ignore_errors=True)


def sample(points, seed, total):
    """points fault points spread over the total of a pass, one in each slice."""
    rnd = random.Random(seed)
    return [1 + int(total * (i + rnd.random()) / points) for i in range(points)]


def crash_points(template, work, ref, points, seed):
    """Kills at a sample of the reference pass's fault points. When its mailer
    kept a link busy, most of them fall in the waits for it."""
    return crash_at(template, work, ref, sample(points, seed, ref.points), f"seed{seed}")


def crash_at(template, work, ref, points, name="every"):
    """Kills at each of the given fault points, two at a time."""
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        return list(pool.map(lambda at: crash_point(template, work, f"{name}_kill{at}", at, ref),
                             points))


def describe(point):
    landed = "landed" if point.landed else "after the end"
    head = f"kill at fault point {point.at} ({landed})"
    return [head + ":"] + ["    " + d for d in point.diffs] if point.diffs else [head + ": same"]


# The waits make a busy-mailer pass some ten times longer; a fifth of the
# points still puts kills into its waits.
BUSY_SHARE = 5


def modes(work):
    """(name, template, place, share of the points) of each mode: bundles
    in-process, by the zip and unzip programs, and in-process while the
    mailer keeps a link busy."""
    made = []
    for mode, extra in (("in-process bundles", ()), ("zip and unzip", crash_net.EXTERNAL_ZIP)):
        place = os.path.join(work, mode.split()[0])
        os.makedirs(place)
        made.append((mode, crash_net.build_template(place, *extra), place, 1))
    place = os.path.join(work, "busy")
    os.makedirs(place)
    made.append(("busy mailer", crash_net.busy_copy(made[0][1], place), place, BUSY_SHARE))
    return made


def main(argv):
    missing = fault_build_missing()
    if missing:
        print(missing, file=sys.stderr)
        return 2
    points = int(argv[0]) if argv else 50
    seeds = [int(s) for s in argv[1:]] or [1, 2]
    work = tempfile.mkdtemp(prefix="vask_crash_")
    failed = False
    try:
        for mode, template, place, share in modes(work):
            ref = reference(template, place)
            print(f"{mode}: reference pass {ref.points} fault points, "
                  f"{len(ref.outcome.routes)} routes")
            for seed in seeds:
                results = crash_points(template, place, ref, max(2, points // share), seed)
                landed = sum(p.landed for p in results)
                bad = [p for p in results if p.diffs]
                print(f"  seed {seed}: {landed} of {len(results)} kills landed, "
                      f"{len(bad)} with differences")
                for p in bad:
                    print("\n".join(describe(p)))
                failed = failed or bool(bad)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
