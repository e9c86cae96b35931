"""Kills vask with SIGKILL at many points of a busy processing pass of the hub
(crash_net), runs it again to the end on the same directory and compares what
the two runs left with what one undisturbed run leaves. In the busy-mailer
mode the mailer holds one link busy during the killed run (most kills land
while the pass waits for it) and ends its session before the rerun; the
undisturbed run is then one pass with the link busy and one after.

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
from vasknode import VASK

RUN_TIMEOUT = 120

Reference = collections.namedtuple("Reference", "outcome seconds dir waits")
Point = collections.namedtuple("Point", "delay landed diffs")
# A kill offset seconds into the wait-th wait for the busy link (from 1).
InWait = collections.namedtuple("InWait", "wait offset")

WAITING = "waiting..."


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
    """One undisturbed pass over a copy of the template (and one more once the
    mailer let go of a link it held busy). Its duration is the median of a
    few first passes, since a busy machine makes them vary."""
    node_dir = copy_of(template, work, "reference")
    code, output, seconds = run_to_end(node_dir)
    waits = output.count(WAITING)
    if code == 0 and crash_net.release_mailer(node_dir):
        code, later, _ = run_to_end(node_dir)
        output += later
    if code != 0 or error_lines(output):
        raise RuntimeError(f"the reference run failed (exit {code}):\n{output[-3000:]}")
    durations = [seconds]
    for n in range(1, timings if not waits else 1):  # the waits place those kills
        timed = copy_of(template, work, f"timing{n}")
        durations.append(run_to_end(timed)[2])
        shutil.rmtree(timed, ignore_errors=True)
    return Reference(collect(node_dir, output), statistics.median(durations), node_dir, waits)


def wait_for_waits(proc, log_name, count):
    """Returns once vask has written its count-th WAITING line (or ended)."""
    deadline = time.monotonic() + RUN_TIMEOUT
    while proc.poll() is None and time.monotonic() < deadline:
        with open(log_name) as seen:
            if seen.read().count(WAITING) >= count:
                return
        time.sleep(0.02)


def kill_after(node_dir, delay):
    """Starts vask, kills its process group after delay seconds (None: lets it
    end first; an InWait: that far into one of its waits for the busy link);
    answers whether the kill landed on a running process."""
    with tempfile.NamedTemporaryFile() as log:
        proc = start(node_dir, log)
        if delay is None:
            proc.wait(RUN_TIMEOUT)
        elif isinstance(delay, InWait):
            wait_for_waits(proc, log.name, delay.wait)
            time.sleep(delay.offset)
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
        crash_net.release_mailer(node_dir)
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


def kills_in_waits(points, seed, waits):
    """points kills, each somewhere in one of the waits for the busy link
    (BUSYWAIT 1: a second each), the waits taken in turn."""
    rnd = random.Random(seed)
    return [InWait(1 + i % waits, 0.9 * rnd.random()) for i in range(points)]


def crash_points(template, work, ref, points, seed):
    """Kills spread over the reference pass, or, when its mailer kept a link
    busy, spread over the waits for it (where the pass spends its time)."""
    kills = (kills_in_waits(points, seed, ref.waits) if ref.waits
             else kill_times(points, seed, ref.seconds))
    return [crash_point(template, work, f"seed{seed}_kill{i}", delay, ref)
            for i, delay in enumerate(kills)]


def describe(point):
    landed = "landed" if point.landed else "after the end"
    if isinstance(point.delay, InWait):
        at = f"{point.delay.offset:.3f}s into wait {point.delay.wait}"
    else:
        at = f"at {point.delay:.3f}s"
    head = f"kill {at} ({landed})"
    return [head + ":"] + ["    " + d for d in point.diffs] if point.diffs else [head + ": same"]


# The waits make a busy-mailer pass some ten times longer; a fifth of the
# points still puts a kill into each of its ten waits.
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
    points = int(argv[0]) if argv else 50
    seeds = [int(s) for s in argv[1:]] or [1, 2]
    work = tempfile.mkdtemp(prefix="vask_crash_")
    failed = False
    try:
        for mode, template, place, share in modes(work):
            ref = reference(template, place)
            print(f"{mode}: reference pass {ref.seconds:.3f}s, {len(ref.outcome.routes)} routes")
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
