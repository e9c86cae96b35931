"""A chaos run of the network simulator: the real vask under seeded faults.

`ChaosSimulation` is a `Simulation` with a simulated clock (every node runs
under libfaketime, each round moves the clock one step on, each node's
clock may be skewed), a faulty mailer (`netsim_faults`), links that flap,
nodes that crash and come back, vask runs killed midway (at a random fault
point of a vask built with VASK_FAULTS, or by SIGKILL after a random delay),
a partition, and traffic: files sent with "vask send" and netmail left in
the mail directory, each tracked. After the fault phase every fault is
undone and the network heals: rounds run until nothing moves and the
routes are whole; when it is quiet but not whole, the clock jumps to the
next announcement instead of running empty rounds.
"""
import os
import random
import signal
import time
from collections import deque
from dataclasses import dataclass, field

from netsim_faults import FaultPlan, FaultyMailer
from netsim_mailer import Delivery
from netsim_network import Simulation
from netsim_nodes import read_network
from vasknode import LOCAL, VASK, stored_message

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
HOUR = 3600
ANNOUNCE_PERIOD = 604800
DB_TIMEOUT = 691200
START = 1798761600  # 2027-01-01 00:00:00 UTC: the simulated clock's first round
KILLED = (-signal.SIGKILL, 128 + signal.SIGKILL)
SPOOL = ".chaos"  # the harness's own files in the network directory


def faketime_text(seconds):
    """A frozen fake clock: every run of a round sees the same second, so a
    seeded run repeats (a ticking clock would make ties of RIP ages vary)."""
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(seconds))


@dataclass
class Traffic:
    """A file or netmail sent during the faults and what became of it."""
    kind: str          # "file" or "mail"
    round: int
    source: str
    target: str
    name: str          # the file's name, or the token the message text holds
    data: bytes
    copies: int = 0    # how many arrived intact
    changed: int = 0   # arrivals that differ
    lost_by_mailer: bool = False
    refused: bool = False  # "vask send" failed: nothing was sent
    found_in: list = field(default_factory=list)  # where an undelivered one lies


@dataclass
class RoundStats:
    round: int
    clock: int
    moved: int
    rips: dict
    loops: tuple = (-1, 0)  # looping ordered pairs after the round (-1: not watched)
                            # and the longest loop in nodes


@dataclass
class Event:
    round: int
    kind: str
    detail: str


class ChaosSimulation(Simulation):
    def __init__(self, directory, plan=None, seed=1, vask=VASK, fault_vask=None, jobs=None,
                 step=HOUR, clock=START, watch_loops=False):
        super().__init__(directory, vask, jobs)
        self.plan = plan or FaultPlan()
        self.rng = random.Random(seed)
        self.step_seconds, self.clock = step, clock
        self.fault_vask = fault_vask if fault_vask and os.access(fault_vask, os.X_OK) else None
        self.spool = os.path.join(self.dir, SPOOL)
        os.makedirs(self.spool, exist_ok=True)
        self.mailer = FaultyMailer(self.plan, random.Random(seed * 7919 + 1),
                                   os.path.join(self.spool, "delayed"))
        skew = self.plan.skew
        self.skews = {n.name: self.rng.randint(-skew, skew) if skew else 0 for n in self.nodes}
        self.faults_on, self.fault_round, self.faults_end = False, 0, 0
        self.heal_end = 0  # the last round of healing: what failed until then, faults explain
        self.watch_loops = watch_loops
        self.kill_at, self.killed = {}, []          # node: fault point or delay; (round, node)
        self.flaps, self.crashes, self.partition = [], {}, None
        self.events, self.stats, self.traffic = [], [], []
        self.lost, self.doubled, self.delayed, self.reordered = [], [], 0, 0
        self.last = None
        self.serial = 0

    # --- one round -----------------------------------------------------------------------

    def vask_call(self, node):
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=FAKETIME_LIB,
                   FAKETIME=faketime_text(self.clock + self.skews.get(node.name, 0)))
        kill = self.kill_at.get(node.name)
        if self.fault_vask and self.plan.kill:
            env.update(VASK_FAULT_NO_SLEEP="1",
                       VASK_FAULT_COUNT=os.path.join(self.spool, f"points.{node.name}"))
            if kill:
                env["VASK_FAULT_AT"] = str(kill)
            return [self.fault_vask], env
        if kill:
            return ["timeout", "-s", "KILL", f"{kill / 1000:.3f}", self.vask], env
        return [self.vask], env

    def run_vask(self, node, *words):
        done = super().run_vask(node, *words)
        if done.returncode in KILLED:
            self.killed.append((self.round, node.name))
        return done

    def running(self):
        return [n for n in self.nodes if n.name not in self.mailer.down]

    def mail(self):
        carried = self.mailer.carry(self.nodes, self.round)
        self.last = carried
        self.lost += [(self.round, *entry) for entry in carried.lost]
        self.doubled += [(self.round, *entry) for entry in carried.doubled]
        self.delayed += len(carried.delayed)
        self.reordered += carried.reordered
        return Delivery(moved=carried.moved, flows=carried.flows,
                        undeliverable=carried.undeliverable, missing=carried.missing)

    def step(self, words=()):
        if self.faults_on:
            self.fault_round += 1
            self._schedule_faults()
        moved = super().step(words)
        carried = self.last
        self.stats.append(RoundStats(self.round, self.clock, moved, dict(carried.rips),
                                     self.looping_pairs() if self.watch_loops else (-1, 0)))
        self.clock += self.step_seconds
        self.kill_at = {}
        busy = moved + carried.waiting + len(self.mailer.pending) + len(carried.lost)
        return busy

    # --- faults --------------------------------------------------------------------------

    def start_faults(self):
        self.faults_on, self.fault_round = True, 0
        self.mailer.active = True

    def _schedule_faults(self):
        self._end_expired()
        plan, rng = self.plan, self.rng
        for a, b in self.link_pairs():
            if rng.random() < plan.flap and not self._flapping(a, b):
                self.flap_link(a, b, plan.flap_rounds)
        for n in self.nodes:
            if n.name not in self.mailer.down and rng.random() < plan.crash:
                self.crash_node(n.name, plan.crash_rounds)
        if plan.partition_rounds and self.fault_round == plan.partition_at:
            self.split(plan.partition_rounds)
        for n in self.running():
            if rng.random() < plan.kill:
                self.kill_at[n.name] = self._kill_point(n.name)

    def _kill_point(self, name):
        if not self.fault_vask:
            return self.rng.randint(1, 40)  # milliseconds: a run takes some tens
        try:
            with open(os.path.join(self.spool, f"points.{name}")) as f:
                points = int(f.read().strip() or 0)
        except (OSError, ValueError):
            points = 0
        return self.rng.randint(1, max(points, 20))

    def _flapping(self, a, b):
        return any({a, b} == {f[0], f[1]} for f in self.flaps)

    def flap_link(self, a, b, rounds, mode=None):
        """Takes the link between nodes a and b down for `rounds` rounds."""
        mode = mode or self.plan.flap_mode
        removed = {}
        if mode == "off":
            before = {name: self._links_lines(name) for name in (a, b)}
            self.take_link_away(self.node(a), self.node(b))
            for name in (a, b):
                kept = self._links_lines(name)
                removed[name] = [line for line in before[name] if line not in kept]
        else:
            self.mailer.cut.add(tuple(sorted((a, b))))
        self.flaps.append((a, b, self.round + rounds, mode, removed))
        self.events.append(Event(self.round, "flap", f"{a}-{b} {mode} for {rounds}"))

    def _links_lines(self, name):
        with open(self.node(name).path("links.cfg"), encoding="latin-1") as f:
            return f.readlines()

    def crash_node(self, name, rounds):
        self.mailer.down.add(name)
        self.crashes[name] = self.round + rounds
        self.events.append(Event(self.round, "crash", f"{name} for {rounds}"))

    def split(self, rounds):
        """Cuts the network in two halves (silently) for `rounds` rounds."""
        names = [n.name for n in self.nodes]
        neighbours = {name: set() for name in names}
        for a, b in self.link_pairs():
            neighbours[a].add(b)
            neighbours[b].add(a)
        start = self.rng.choice(names)
        half, todo = {start}, deque([start])
        while todo and len(half) < len(names) // 2:
            for other in sorted(neighbours[todo.popleft()]):
                if other not in half and len(half) < len(names) // 2:
                    half.add(other)
                    todo.append(other)
        cut = {tuple(sorted((a, b))) for a, b in self.link_pairs() if (a in half) != (b in half)}
        self.mailer.cut |= cut
        self.partition = (self.round + rounds, cut)
        self.events.append(Event(self.round, "partition",
                                 f"{len(half)}/{len(names)} nodes, {len(cut)} links cut "
                                 f"for {rounds}"))

    def _end_expired(self, everything=False):
        for flap in [f for f in self.flaps if everything or f[2] <= self.round]:
            self._restore_link(*flap)
            self.flaps.remove(flap)
        for name, until in list(self.crashes.items()):
            if everything or until <= self.round:
                self.mailer.down.discard(name)
                del self.crashes[name]
        if self.partition and (everything or self.partition[0] <= self.round):
            self.mailer.cut -= self.partition[1]
            self.partition = None

    def _restore_link(self, a, b, until, mode, removed):
        if mode == "off":
            for name, lines in removed.items():
                with open(self.node(name).path("links.cfg"), "a", encoding="latin-1") as f:
                    f.writelines(lines)
            self.nodes = read_network(self.dir)
        else:
            pair = tuple(sorted((a, b)))
            if not (self.partition and pair in self.partition[1]):
                self.mailer.cut.discard(pair)

    def stop_faults(self):
        """Undoes every fault still in force; delayed files still arrive."""
        self._end_expired(everything=True)
        self.mailer.cut.clear()
        self.faults_on, self.kill_at = False, {}
        self.mailer.active = False
        self.faults_end = self.round
        
    # --- traffic -------------------------------------------------------------------------

    def send_file(self, source, target, size=None):
        self.serial += 1
        name = f"cx{self.serial:05d}.bin"
        data = self.rng.randbytes(size or self.rng.randint(1, 6000))
        with open(source.path(name), "wb") as f:
            f.write(data)
        done = self.run_vask(source, "send", name, target.main.short())
        self.traffic.append(Traffic("file", self.round, source.name, target.name, name, data,
                                    refused=done.returncode != 0))

    def send_mail(self, source, target):
        self.serial += 1
        token = f"chaos mail {self.serial:05d} {self.rng.getrandbits(64):016x}"
        s, t = source.main, target.main
        text = f"\x01INTL {t.zone}:{t.net}/{t.node} {s.zone}:{s.net}/{s.node}\r{token}\r"
        data = stored_message(LOCAL, text, orig=(s.net, s.node), dest=(t.net, t.node),
                              subject=f"chaos {self.serial}")
        os.makedirs(source.path("mail"), exist_ok=True)
        with open(source.path("mail", f"{9000 + self.serial}.msg"), "wb") as f:
            f.write(data)
        self.traffic.append(Traffic("mail", self.round, source.name, target.name, token, data))

    def some_traffic(self):
        """A file to a random node and a netmail to a far node, from running nodes."""
        up = self.running()
        if len(up) < 2:
            return
        source, target = self.rng.sample(up, 2)
        self.send_file(source, target)
        source = self.rng.choice(up)
        self.send_mail(source, self.farthest(source))

    def farthest(self, source):
        neighbours = {n.name: set() for n in self.nodes}
        for a, b in self.link_pairs():
            neighbours[a].add(b)
            neighbours[b].add(a)
        seen, order = {source.name}, deque([source.name])
        last = source.name
        while order:
            last = order.popleft()
            for other in sorted(neighbours[last] - seen):
                seen.add(other)
                order.append(other)
        return self.node(last)

    # --- healing -------------------------------------------------------------------------

    def healed(self):
        unreachable, broken = self.check_routes()
        return not unreachable and not broken

    def next_announcement(self):
        """The simulated time at which the first node's announcement falls due."""
        due = []
        for n in self.nodes:
            try:
                with open(n.path("Announce.Tim")) as f:
                    due.append(int(f.read().split()[0]) + ANNOUNCE_PERIOD + 1
                               - self.skews.get(n.name, 0))
            except (OSError, ValueError, IndexError):
                continue
        return min(due) if due else self.clock

    def heal(self, max_rounds=300, max_jumps=4):
        """Rounds until quiet and whole, jumping the clock to the next announcement
        while quiet but not whole. Answers (rounds, simulated seconds, jumps, healed)."""
        first, start, jumps = self.round, self.clock, 0
        while self.round - first < max_rounds:
            if self.step():
                continue
            if self.healed():
                return self.round - first, self.clock - start, jumps, True
            if jumps >= max_jumps:
                break
            jumps += 1
            self.events.append(Event(self.round, "jump", f"clock to next announcement"))
            self.clock = max(self.clock, self.next_announcement())
        return self.round - first, self.clock - start, jumps, self.healed()

    def looping_pairs(self):
        """(ordered pairs (node, target) whose next hops run in a circle, the
        longest such circle in nodes)."""
        routes = self.routes()
        loops, longest = 0, 0
        for target in self.nodes:
            hops = self.next_hops(target, routes)
            for start in hops:
                seen, at = [], start
                while at in hops and at not in seen and at != target.name:
                    seen.append(at)
                    at = hops[at]
                if at in seen:
                    loops += 1
                    longest = max(longest, len(seen) - seen.index(at))
        return loops, longest
