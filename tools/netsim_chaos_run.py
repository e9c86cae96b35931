"""One whole chaos run: make and converge a network, copy it as the
fault-free twin, run the fault phase with traffic, undo the faults, heal,
a quiet stretch, then the checks and the figures, as text and as JSON.

    result = run_chaos(Settings(directory, "grid", 30, seed=1, plan=ALL))
    print(result.text()); result.ok
"""
import json
import os
import shutil
import time
from dataclasses import asdict, dataclass, field

from netsim_chaos import ANNOUNCE_PERIOD, ChaosSimulation
from netsim_faults import FaultPlan
from netsim_invariants import (check_healed_routes, check_sizes, check_traffic,
                               classify_errors, compare_routes, directory_sizes,
                               leftover_files)
from netsim_logscan import off_broadcasts
from netsim_network import make_network
from vasknode import VASK


@dataclass
class Settings:
    directory: str
    topology: str = "random"
    nodes: int = 30
    seed: int = 1
    plan: FaultPlan = field(default_factory=FaultPlan)
    address_plan: str = "flat"
    fault_rounds: int = 30
    traffic_every: int = 2
    twin: bool = True
    watch_loops: bool = None   # None: when the network has at most 60 nodes
    max_rounds: int = 300
    vask: str = VASK
    fault_vask: str = os.environ.get("VASK_FAULT_BIN")


@dataclass
class Result:
    settings: Settings
    checks: list = field(default_factory=list)
    figures: dict = field(default_factory=dict)
    events: list = field(default_factory=list)
    traffic: list = field(default_factory=list)
    stats: list = field(default_factory=list)

    @property
    def ok(self):
        return all(c.ok for c in self.checks)

    def text(self, details=12):
        s = self.settings
        faults = ", ".join(s.plan.active()) or "none"
        lines = [f"chaos: {s.topology} of {s.nodes} nodes, seed {s.seed}, faults: {faults}"]
        lines += [f"  {k}: {v}" for k, v in self.figures.items() if not isinstance(v, dict)]
        for c in self.checks:
            lines.append(f"{'ok  ' if c.ok else 'FAIL'} {c.name}: {c.summary}")
            lines += [f"       {d}" for d in c.details[:details]]
            if len(c.details) > details:
                lines.append(f"       ... {len(c.details) - details} more")
        lines.append("every invariant holds" if self.ok else "AN INVARIANT FAILED")
        return "\n".join(lines)

    def json(self):
        settings = asdict(self.settings)
        return {"settings": settings, "ok": self.ok, "figures": self.figures,
                "checks": [asdict(c) for c in self.checks],
                "events": [asdict(e) for e in self.events],
                "traffic": [{k: v for k, v in asdict(t).items() if k != "data"}
                            for t in self.traffic],
                "rounds": [{"round": st.round, "clock": st.clock, "moved": st.moved,
                            "RIPs": sum(st.rips.values()), "RIPs by node": st.rips,
                            "looping pairs": st.loops[0], "longest loop": st.loops[1]}
                           for st in self.stats]}

    def write_json(self, name):
        with open(name, "w") as f:
            json.dump(self.json(), f, indent=1, default=str)


def converged_network(s):
    """Makes (when new) and converges the network in DIR/net; answers the
    simulation and the rounds the first convergence took."""
    net = os.path.join(s.directory, "net")
    if not os.path.isdir(net):
        make_network(net, s.topology, s.nodes, s.seed, s.address_plan)
    watch = s.watch_loops if s.watch_loops is not None else s.nodes <= 60
    sim = ChaosSimulation(net, s.plan, s.seed, s.vask, s.fault_vask, watch_loops=watch)
    rounds, _seconds, _jumps, _ok = sim.heal(s.max_rounds)
    return sim, rounds


def fault_phase(sim, s):
    sim.start_faults()
    for k in range(s.fault_rounds):
        if k % max(1, s.traffic_every) == 0:
            sim.some_traffic()
        sim.step()
    sim.stop_faults()


def quiet_stretch(sim, s):
    """A week later, when every node announces again, rounds until quiet."""
    sim.clock += ANNOUNCE_PERIOD + 1
    return sim.heal(s.max_rounds, max_jumps=0)


def run_twin(sim, s, first_round):
    """The fault-free twin from the snapshot, on the chaos run's clock."""
    twin = ChaosSimulation(os.path.join(s.directory, "twin"), FaultPlan(), s.seed, s.vask)
    for stat in [st for st in sim.stats if st.round > first_round]:
        twin.clock = stat.clock
        twin.step()
    twin.heal(s.max_rounds, max_jumps=1)
    return twin


def loop_figures(stats):
    watched = [st for st in stats if st.loops[0] >= 0]
    if not watched:
        return {"worst loop": "not watched"}
    longest_run, run = 0, 0
    for st in watched:
        run = run + 1 if st.loops[0] else 0
        longest_run = max(longest_run, run)
    return {"most looping pairs in a round": max(st.loops[0] for st in watched),
            "longest loop (nodes)": max(st.loops[1] for st in watched),
            "most rounds in a row with a loop": longest_run}


def run_chaos(s):
    start = time.monotonic()
    os.makedirs(s.directory, exist_ok=True)
    sim, first_rounds = converged_network(s)
    if s.twin:
        shutil.rmtree(os.path.join(s.directory, "twin"), ignore_errors=True)
        shutil.copytree(sim.dir, os.path.join(s.directory, "twin"))
    snapshot_round, rips_before = sim.round, _rips(sim.stats)
    fault_phase(sim, s)
    sizes_faults = directory_sizes(sim)
    heal_rounds, heal_seconds, jumps, healed = sim.heal(s.max_rounds)
    sim.heal_end = sim.round
    sizes_heal = directory_sizes(sim)
    quiet_rounds, *_ = quiet_stretch(sim, s)
    sizes_quiet = directory_sizes(sim)
    result = Result(s, events=sim.events, traffic=sim.traffic, stats=sim.stats)
    result.checks = [check_healed_routes(sim), check_traffic(sim),
                     check_sizes(sizes_faults, sizes_heal, sizes_quiet, leftover_files(sim)),
                     classify_errors(sim)]
    if s.twin:
        result.checks.append(compare_routes(sim, run_twin(sim, s, snapshot_round)))
    result.figures = {
        "rounds to first convergence": first_rounds, "fault rounds": s.fault_rounds,
        "rounds to heal": heal_rounds, "healed": healed,
        "simulated hours to heal": round(heal_seconds / 3600, 1), "clock jumps": jumps,
        "rounds of the quiet stretch": quiet_rounds, **fault_figures(sim),
        "RIPs carried after the first convergence": _rips(sim.stats) - rips_before,
        **loop_figures(sim.stats), **off_broadcasts(sim.nodes),
        "wall seconds": round(time.monotonic() - start, 1)}
    return result


def fault_figures(sim):
    return {"files lost by the mailer": len(sim.lost), "files delivered twice": len(sim.doubled),
            "files delayed": sim.delayed, "sessions reordered": sim.reordered,
            "vask runs killed": len(sim.killed), "vask runs": len(sim.runs),
            "events": _event_counts(sim.events)}


def _rips(stats):
    return sum(sum(st.rips.values()) for st in stats)


def _event_counts(events):
    counts = {}
    for e in events:
        counts[e.kind] = counts.get(e.kind, 0) + 1
    return ", ".join(f"{k} {v}" for k, v in sorted(counts.items())) or "none"
