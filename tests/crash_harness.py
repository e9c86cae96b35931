"""Kills vask with SIGKILL at many points of a busy processing pass of the hub
(crash_net), runs it again to the end on the same directory and compares what
the two runs left with what one undisturbed run leaves.

    crash_harness.py [points] [seed...]     (defaults: 50 points, seeds 1 and 2)

prints, per seed, how many kills landed and every difference, and exits 1 when
there is one. VASK_BIN names the executable (build/vask by default)."""
import collections
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import crash_net
from crash_outcome import collect, compare, error_lines, group
from node import VASK

RUN_TIMEOUT = 120

Reference = collections.namedtuple("Reference", "outcome seconds dir")
Point = collections.namedtuple("Point", "delay landed diffs")


def copy_of(template, work, name):
    target = os.path.join(work, name)
    shutil.copytree(template, target)
    return target


def start(node_dir, log, *words):
    """vask in its own process group (zip and unzip children share it), its
    output into the file log so that a full pipe never holds it up."""
    return subprocess.Popen([VASK, *words], cwd=node_dir, env=dict(os.environ, TZ="UTC"),
                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)


def run_to_end(node_dir, *words):
    """Runs vask to its end; answers its exit code, its output and its duration."""
    with tempfile.TemporaryFile(mode="w+") as log:
        began = time.monotonic()
        proc = start(node_dir, log, *words)
        try:
            code = proc.wait(RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            # A run that hangs is a difference like any other: its output
            # says where it stood.
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            code = f"timeout after {RUN_TIMEOUT}s"
        seconds = time.monotonic() - began
        log.seek(0)
        return code, log.read(), seconds


def reference(template, work, timings=3):
    """One undisturbed pass over a copy of the template. Its duration is the
    median of a few passes, since a busy machine makes them vary."""
    node_dir = copy_of(template, work, "reference")
    code, output, seconds = run_to_end(node_dir)
    if code != 0 or error_lines(output):
        raise RuntimeError(f"the reference run failed (exit {code}):\n{output[-3000:]}")
    durations = [seconds]
    for n in range(1, timings):
        timed = copy_of(template, work, f"timing{n}")
        durations.append(run_to_end(timed)[2])
        shutil.rmtree(timed, ignore_errors=True)
    return Reference(collect(node_dir, output), statistics.median(durations), node_dir)


def kill_after(node_dir, delay):
    """Starts vask, kills its process group after delay seconds (None: lets it
    end first); answers whether the kill landed on a running process."""
    with tempfile.TemporaryFile() as log:
        proc = start(node_dir, log)
        if delay is None:
            proc.wait(RUN_TIMEOUT)
        else:
            time.sleep(delay)
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
        return proc.returncode == -signal.SIGKILL


def base_loads(node_dir):
    """A further scan must not complain about the route base."""
    code, output, _ = run_to_end(node_dir, "scan")
    return group("route base complaint in a further scan",
                 [line for line in error_lines(output) if "base" in line.lower()])


def crash_point(template, work, name, delay, ref):
    """A kill at delay, a rerun to the end, and the differences found."""
    node_dir = copy_of(template, work, name)
    try:
        landed = kill_after(node_dir, delay)
        code, output, _ = run_to_end(node_dir)
        diffs = compare(ref.outcome, collect(node_dir, output))
        if code != 0:
            diffs.append(f"rerun exit code {code}")
        return Point(delay, landed, diffs + base_loads(node_dir))
    finally:
        shutil.rmtree(node_dir, ignore_errors=True)


def kill_times(points, seed, duration):
    """points times spread over the reference run's duration, one in each slice."""
    rnd = random.Random(seed)
    return [duration * (i + rnd.random()) / points for i in range(points)]


def crash_points(template, work, ref, points, seed):
    return [crash_point(template, work, f"seed{seed}_kill{i}", delay, ref)
            for i, delay in enumerate(kill_times(points, seed, ref.seconds))]


def describe(point):
    landed = "landed" if point.landed else "after the end"
    head = f"kill at {point.delay:.3f}s ({landed})"
    return [head + ":"] + ["    " + d for d in point.diffs] if point.diffs else [head + ": same"]


def main(argv):
    points = int(argv[0]) if argv else 50
    seeds = [int(s) for s in argv[1:]] or [1, 2]
    work = tempfile.mkdtemp(prefix="vask_crash_")
    failed = False
    try:
        for mode, extra in (("in-process bundles", ()), ("zip and unzip", crash_net.EXTERNAL_ZIP)):
            place = os.path.join(work, mode.split()[0])
            os.makedirs(place)
            template = crash_net.build_template(place, *extra)
            ref = reference(template, place)
            print(f"{mode}: reference pass {ref.seconds:.3f}s, {len(ref.outcome.routes)} routes")
            for seed in seeds:
                results = crash_points(template, place, ref, points, seed)
                landed = sum(p.landed for p in results)
                bad = [p for p in results if p.diffs]
                print(f"  seed {seed}: {landed} of {points} kills landed, "
                      f"{len(bad)} with differences")
                for p in bad:
                    print("\n".join(describe(p)))
                failed = failed or bool(bad)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
