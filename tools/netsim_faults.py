"""Faults for a chaos run of the network simulator, and the faulty mailer.

`FaultPlan` holds the rate of each fault per round (or per file, per link,
per node, per run) and the parameters the command line gave; `add_options`
and `plan_from_args` read them. `FaultyMailer` carries the attached files
like `netsim_mailer.carry` does, but on its way loses files, delivers some
twice (the second copy under a free name), delivers the files of a session
out of order (the first one a round late), delays files by k rounds (a copy
is kept, since a '^' line deletes the original), and carries nothing over
links that are cut or to and from nodes that are down: their flow files
wait in the outbound. It records each thing it did, and counts the RIPs it
carried per sending node (members of ".riz" bundles and bare ".rip" files).
"""
import os
import random
import shutil
import zipfile
from dataclasses import dataclass, field

from netsim_mailer import attached_file, flow_files, free_name

FAULT_KINDS = ("lose", "double", "reorder", "delay", "flap", "crash", "kill", "skew", "partition")


@dataclass
class FaultPlan:
    lose: float = 0.0          # per file carried
    double: float = 0.0        # per file carried
    reorder: float = 0.0       # per flow file of two or more files
    delay: float = 0.0         # per file carried ...
    delay_rounds: int = 3      # ... by this many rounds
    flap: float = 0.0          # per link and round ...
    flap_rounds: int = 3       # ... down for this many rounds
    flap_mode: str = "silent"  # "silent": the mailer cannot connect; "off": links.cfg and vask off
    crash: float = 0.0         # per node and round ...
    crash_rounds: int = 5      # ... down for this many rounds
    kill: float = 0.0          # per vask run
    skew: int = 0              # each node's clock off by up to this many seconds
    partition_at: int = 0      # round of the fault phase the network splits in two (0: never)
    partition_rounds: int = 0

    def active(self):
        """The names of the faults this plan injects."""
        kinds = [k for k in ("lose", "double", "reorder", "delay", "flap", "crash", "kill",
                             "skew") if getattr(self, k)]
        return kinds + (["partition"] if self.partition_rounds else [])

    def only(self, kind):
        """This plan with every fault but `kind` switched off."""
        plan = FaultPlan(delay_rounds=self.delay_rounds, flap_rounds=self.flap_rounds,
                         flap_mode=self.flap_mode, crash_rounds=self.crash_rounds)
        if kind == "partition":
            plan.partition_at, plan.partition_rounds = self.partition_at, self.partition_rounds
        else:
            setattr(plan, kind, getattr(self, kind))
        return plan


ALL = FaultPlan(lose=0.02, double=0.02, reorder=0.2, delay=0.05, delay_rounds=3, flap=0.02,
                flap_rounds=3, crash=0.01, crash_rounds=5, kill=0.03, skew=3600,
                partition_at=5, partition_rounds=10)


def _rate_and_rounds(text):
    rate, _, rounds = text.partition(":")
    return float(rate), int(rounds) if rounds else None


def add_options(parser):
    f = parser.add_argument_group("faults (each seeded by --seed)")
    f.add_argument("--all", action="store_true", help="every fault at a default rate")
    f.add_argument("--lose", type=float, help="rate of files the mailer loses")
    f.add_argument("--double", type=float, help="rate of files delivered twice")
    f.add_argument("--reorder", type=float, help="rate of sessions delivered out of order")
    f.add_argument("--delay", metavar="RATE:K", help="rate of files delayed by K rounds")
    f.add_argument("--flap", metavar="RATE:K", help="rate of links down for K rounds")
    f.add_argument("--flap-mode", choices=("off", "silent"))
    f.add_argument("--crash", metavar="RATE:K", help="rate of nodes down for K rounds")
    f.add_argument("--kill", type=float, help="rate of vask runs killed midway")
    f.add_argument("--skew", type=int, metavar="SECONDS", help="largest clock skew of a node")
    f.add_argument("--partition", metavar="AT:K", help="split the network at round AT for K")


def plan_from_args(args):
    """The fault plan of the command line; raises ValueError on a bad value."""
    plan = FaultPlan(**vars(ALL)) if args.all else FaultPlan()
    for name in ("lose", "double", "reorder", "kill"):
        if getattr(args, name) is not None:
            setattr(plan, name, getattr(args, name))
    for name in ("delay", "flap", "crash"):
        text = getattr(args, name)
        if text is not None:
            rate, rounds = _rate_and_rounds(text)
            setattr(plan, name, rate)
            if rounds is not None:
                setattr(plan, name + "_rounds", rounds)
    if args.partition is not None:
        plan.partition_at, plan.partition_rounds = (int(x) for x in args.partition.split(":"))
    if args.skew is not None:
        plan.skew = args.skew
    if args.flap_mode:
        plan.flap_mode = args.flap_mode
    _validate(plan)
    return plan


def _validate(plan):
    for name in ("lose", "double", "reorder", "delay", "flap", "crash", "kill"):
        if not 0 <= getattr(plan, name) <= 1:
            raise ValueError(f"--{name}: a rate between 0 and 1")
    for name in ("delay_rounds", "flap_rounds", "crash_rounds", "skew", "partition_at",
                 "partition_rounds"):
        if getattr(plan, name) < 0:
            raise ValueError(f"{name.replace('_', ' ')}: not negative")


def rips_in(path):
    """The number of RIPs a carried file holds: the members of a bundle, 1 for a
    bare RIP, 0 for anything else."""
    name = path.lower()
    if name.endswith(".rip"):
        return 1
    if name.endswith(".riz"):
        try:
            with zipfile.ZipFile(path) as z:
                return len(z.namelist())
        except (OSError, zipfile.BadZipFile):
            return 0
    return 0


@dataclass
class Carried:
    """What the faulty mailer did in one pass."""
    moved: list = field(default_factory=list)      # (from, to, name)
    lost: list = field(default_factory=list)       # (from, to, name, bytes)
    doubled: list = field(default_factory=list)    # (from, to, name, second name)
    reordered: int = 0
    delayed: list = field(default_factory=list)    # (from, to, name, due round)
    waiting: int = 0                               # flow files left for a later round
    missing: list = field(default_factory=list)
    undeliverable: list = field(default_factory=list)
    rips: dict = field(default_factory=dict)       # sender name: RIPs carried
    renamed: list = field(default_factory=list)    # what the plain mailer's report holds too
    flows: list = field(default_factory=list)
    strays: list = field(default_factory=list)


class FaultyMailer:
    """The mailer with faults. `cut` holds the node-name pairs (sorted) no file
    crosses, `down` the names of nodes that are down."""

    def __init__(self, plan, rng, spool):
        self.plan, self.rng, self.spool = plan, rng, spool
        self.cut, self.down = set(), set()
        self.active = False  # whether files are lost, doubled, delayed or reordered
        self.pending = []  # (due round, from, to, spool copy, name)
        self.serial = 0

    def carry(self, nodes, round_):
        result = Carried()
        by_name = {n.name: n for n in nodes}
        self._release(by_name, round_, result)
        for sender in nodes:
            if sender.name in self.down:
                continue
            for flow, address in flow_files(sender):
                receiver = next((n for n in nodes if address in n.addresses), None) \
                    if address else None
                if receiver is None:
                    if address is not None:
                        result.undeliverable.append((sender.name, flow, str(address)))
                    continue
                if receiver.name in self.down or self.blocked(sender.name, receiver.name):
                    result.waiting += 1
                    continue
                self._session(sender, receiver, flow, round_, result)
        return result

    def blocked(self, a, b):
        return tuple(sorted((a, b))) in self.cut

    def _session(self, sender, receiver, flow, round_, result):
        with open(flow, encoding="latin-1") as f:
            lines = [line.rstrip("\r\n") for line in f if line.strip()]
        late = None
        if self.active and len(lines) > 1 and self.rng.random() < self.plan.reorder:
            late = lines[0]
            lines = lines[1:] + [late]
            self.rng.shuffle(lines)
            result.reordered += 1
        for line in lines:
            self._line(line, sender, receiver, flow, round_, result, line is late)
        os.remove(flow)
        result.flows.append(flow)

    def _line(self, line, sender, receiver, flow, round_, result, late):
        attached = attached_file(line, sender, flow, result)
        if attached is None:
            return
        mark, name = attached
        base = os.path.basename(name)
        result.rips[sender.name] = result.rips.get(sender.name, 0) + rips_in(name)
        chance = self.rng.random if self.active else lambda: 1.0
        if chance() < self.plan.lose:
            with open(name, "rb") as f:
                result.lost.append((sender.name, receiver.name, base, f.read()))
        elif late or chance() < self.plan.delay:
            due = round_ + (1 if late else max(1, self.plan.delay_rounds))
            self._keep(name, base, sender, receiver, due)
            result.delayed.append((sender.name, receiver.name, base, due))
        else:
            self._deliver(name, base, sender.name, receiver, result)
            if chance() < self.plan.double:
                second = self._deliver(name, base, sender.name, receiver, result)
                result.doubled.append((sender.name, receiver.name, base, second))
        if mark == "^":
            os.remove(name)
        elif mark == "#":
            os.truncate(name, 0)

    def _keep(self, name, base, sender, receiver, due):
        self.serial += 1
        os.makedirs(self.spool, exist_ok=True)
        copy = os.path.join(self.spool, f"{self.serial:06d}")
        shutil.copyfile(name, copy)
        self.pending.append((due, sender.name, receiver.name, copy, base))

    def _release(self, by_name, round_, result):
        kept = []
        for due, sender, receiver, copy, base in self.pending:
            target = by_name.get(receiver)
            if due > round_ or target is None or receiver in self.down:
                kept.append((due, sender, receiver, copy, base))
                continue
            self._deliver(copy, base, sender, target, result)
            os.remove(copy)
        self.pending = kept

    @staticmethod
    def _deliver(source, base, sender_name, receiver, result):
        os.makedirs(receiver.inbound, exist_ok=True)
        stored = free_name(receiver.inbound, base)
        with open(source, "rb") as s, open(os.path.join(receiver.inbound, stored), "xb") as t:
            shutil.copyfileobj(s, t)
        result.moved.append((sender_name, receiver.name, base))
        return stored
