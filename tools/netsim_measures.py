"""Measures of how a network of vask nodes converges (netsim.py chaos --measure).

For each network size: a converged network is kept as a snapshot; each kind
of fault is applied alone to a copy of it for a few rounds, and the rounds
(and simulated hours, and clock jumps to the next announcement) until the
network is quiet and whole again are counted, with the RIPs carried and the
worst transient loop. One link taken away ("vask off" at both ends) and
given back in a quiet network gives the RIPs one topology change costs, in
all and per node. A sweep of clock skews, each on a fresh network, finds the
largest skew at which the routes still converge. The figures are printed as
a table, written as JSON and drawn with gnuplot.
"""
import json
import os
import random
import shutil

from netsim_chaos import ChaosSimulation
from netsim_chaos_run import loop_figures
from netsim_faults import ALL, FAULT_KINDS, FaultPlan
from netsim_invariants import compare_routes
from netsim_network import make_network
from netsim_plot import line_chart
from vasknode import VASK

DEFAULT_SKEWS = (0, 3600, 86400, 4 * 86400, 7 * 86400, 9 * 86400, 30 * 86400)


class Measurer:
    def __init__(self, directory, topology, seed, rounds, address_plan="flat",
                 fault_vask=None):
        self.dir, self.topology, self.seed = directory, topology, seed
        self.rounds, self.address_plan = rounds, address_plan
        self.fault_vask = fault_vask or os.environ.get("VASK_FAULT_BIN")

    def sim(self, directory, plan=None, clock=None, watch=True):
        extra = {"clock": clock} if clock else {}
        return ChaosSimulation(directory, plan or FaultPlan(), self.seed, VASK, self.fault_vask,
                               watch_loops=watch, **extra)

    def base(self, n):
        """A converged network of n nodes: (its directory, its clock, rounds)."""
        directory = os.path.join(self.dir, f"n{n}", "base")
        shutil.rmtree(directory, ignore_errors=True)
        make_network(directory, self.topology, n, self.seed, self.address_plan)
        sim = self.sim(directory, watch=False)
        rounds, _s, _j, healed = sim.heal()
        self.first_rips = sum(sum(st.rips.values()) for st in sim.stats)
        return directory, sim.clock, rounds, healed

    def copy(self, base, name):
        target = os.path.join(os.path.dirname(base), name)
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(base, target)
        return target

    def fault_alone(self, base, clock, kind, plan):
        """One link taken away in the first fault round and given back halfway,
        under one kind of fault ("none": the change alone); then heals until
        the routes are whole and as short as before. Answers the figures."""
        sim = self.sim(self.copy(base, kind), plan.only(kind) if kind != "none" else
                       FaultPlan(), clock, watch=len(sim_nodes(base)) <= 60)
        before = self.sim(base, watch=False)
        sim.healed = lambda: ChaosSimulation.healed(sim) and compare_routes(sim, before).ok
        a, b = random.Random(self.seed).choice(sim.link_pairs())
        first = sim.round
        sim.start_faults()
        for k in range(self.rounds):
            if k == 0:
                sim.flap_link(a, b, max(1, self.rounds // 2), mode="off")
            sim.step()
        sim.stop_faults()
        faults_end = sim.round
        rounds, seconds, jumps, healed = sim.heal()
        stats = [st for st in sim.stats if st.round > first]
        return {"rounds to heal": rounds, "hours to heal": round(seconds / 3600, 1),
                "jumps": jumps, "healed": healed,
                "RIPs": sum(sum(st.rips.values()) for st in stats),
                "RIPs after the faults": sum(sum(st.rips.values()) for st in stats
                                             if st.round > faults_end),
                "events": len(sim.events), **loop_figures(stats)}

    def topology_change(self, base, clock):
        """One link away and back in a quiet network: RIPs in all and per node,
        and whether the routes are as short as before once it is back."""
        sim = self.sim(self.copy(base, "change"), clock=clock, watch=False)
        before = self.sim(base, watch=False)
        a, b = random.Random(self.seed).choice(sim.link_pairs())
        figures = {"link": f"{a}-{b}"}
        for phase in ("away", "back"):
            mark = len(sim.stats)
            if phase == "away":
                sim.flap_link(a, b, 0, mode="off")
            else:
                sim._end_expired(everything=True)
            rounds, seconds, jumps, healed = sim.heal()
            per_node = {}
            for st in sim.stats[mark:]:
                for name, count in st.rips.items():
                    per_node[name] = per_node.get(name, 0) + count
            figures[phase] = {"RIPs": sum(per_node.values()),
                              "most RIPs from one node": max(per_node.values(), default=0),
                              "RIPs per node": round(sum(per_node.values()) / len(sim.nodes), 2),
                              "rounds": rounds, "jumps": jumps, "healed": healed}
        figures["back"]["routes as before"] = compare_routes(sim, before).summary
        return figures

    def skew_sweep(self, n, skews, base):
        """Fresh networks whose clocks are skewed by up to each value."""
        rows, twin = [], self.sim(base, watch=False)
        for skew in skews:
            directory = os.path.join(self.dir, f"n{n}", f"skew{skew}")
            shutil.rmtree(directory, ignore_errors=True)
            make_network(directory, self.topology, n, self.seed, self.address_plan)
            sim = self.sim(directory, FaultPlan(skew=skew), watch=False)
            rounds, seconds, jumps, healed = sim.heal(max_jumps=3)
            same = compare_routes(sim, twin)
            rows.append({"skew": skew, "rounds": rounds, "jumps": jumps, "healed": healed,
                         "twin's hop counts": same.ok, "vs twin": same.summary})
        good = [r["skew"] for r in rows if r["healed"]]
        return rows, max(good) if good else None


def sim_nodes(directory):
    return [d for d in os.listdir(directory) if os.path.exists(os.path.join(directory, d,
                                                                            "vask.cfg"))]


def measure_size(m, n, plan, skews):
    base, clock, rounds, healed = m.base(n)
    kinds = ["none"] + (plan.active() or list(FAULT_KINDS))
    full = plan if plan.active() else ALL
    figures = {"nodes": n, "rounds to first convergence": rounds, "first convergence": healed,
               "RIPs to first convergence": m.first_rips,
               "faults": {kind: m.fault_alone(base, clock, kind, full) for kind in kinds},
               "topology change": m.topology_change(base, clock)}
    if skews:
        figures["skew sweep"], figures["largest converging skew"] = m.skew_sweep(n, skews, base)
    return figures


def table(all_figures):
    lines = []
    for f in all_figures:
        lines.append(f"{f['nodes']} nodes: first convergence in {f['rounds to first convergence']}"
                     f" rounds, {f['RIPs to first convergence']} RIPs")
        lines.append(f"  {'fault':10} {'rounds':>6} {'hours':>7} {'jumps':>5} {'healed':>6} "
                     f"{'RIPs':>7} {'loop pairs':>10} {'loop len':>8} {'loop rounds':>11}")
        for kind, r in f["faults"].items():
            lines.append(f"  {kind:10} {r['rounds to heal']:>6} {r['hours to heal']:>7} "
                         f"{r['jumps']:>5} {str(r['healed']):>6} {r['RIPs']:>7} "
                         f"{r.get('most looping pairs in a round', '-'):>10} "
                         f"{r.get('longest loop (nodes)', '-'):>8} "
                         f"{r.get('most rounds in a row with a loop', '-'):>11}")
        change = f["topology change"]
        for phase in ("away", "back"):
            c = change[phase]
            lines.append(f"  link {change['link']} {phase}: {c['RIPs']} RIPs, "
                         f"{c['RIPs per node']} per node, at most {c['most RIPs from one node']}"
                         f" from one node, {c['rounds']} rounds, {c['jumps']} jumps, "
                         f"healed {c['healed']}" + (f"; {c['routes as before']}"
                                                    if "routes as before" in c else ""))
        for row in f.get("skew sweep", []):
            lines.append(f"  skew {row['skew']:>8} s: healed {row['healed']} in {row['rounds']} "
                         f"rounds, {row['jumps']} jumps; {row['vs twin']}")
        if "largest converging skew" in f:
            lines.append(f"  largest converging skew: {f['largest converging skew']} s")
    return "\n".join(lines)


def plots(prefix, all_figures):
    kinds = list(all_figures[0]["faults"])
    rounds = {k: [(f["nodes"], f["faults"][k]["rounds to heal"]) for f in all_figures]
              for k in kinds}
    rips = {phase: [(f["nodes"], f["topology change"][phase]["RIPs"]) for f in all_figures]
            for phase in ("away", "back")}
    per_node = {f"{phase}, per node": [(f["nodes"], f["topology change"][phase]["RIPs per node"])
                                       for f in all_figures] for phase in ("away", "back")}
    first = {"first convergence": [(f["nodes"], f["RIPs to first convergence"])
                                   for f in all_figures]}
    written = [line_chart(f"{prefix}-rips-first-convergence.png",
                          "RIPs until a new network converges", "nodes", "RIPs", first),
               line_chart(f"{prefix}-convergence.png", "Rounds to heal after each fault alone",
                          "nodes", "rounds", rounds),
               line_chart(f"{prefix}-rips-per-change.png", "RIPs per topology change",
                          "nodes", "RIPs", rips),
               line_chart(f"{prefix}-rips-per-node.png", "RIPs per node per topology change",
                          "nodes", "RIPs per node", per_node)]
    return [files[-1] for files in written]  # the PNG of each chart's files


def command_measure(args, plan):
    sizes = [int(x) for x in args.sizes.split(",")] if args.sizes else [args.nodes]
    if min(sizes) < 2:
        raise ValueError("--sizes: networks of two nodes or more")
    skews = [int(x) for x in args.skew_sweep.split(",")] if args.skew_sweep else DEFAULT_SKEWS
    m = Measurer(args.dir, args.topology, args.seed, args.rounds or 10, args.plan)
    all_figures = []
    for n in sizes:
        all_figures.append(measure_size(m, n, plan, skews))
        print(table(all_figures[-1:]), flush=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(all_figures, f, indent=1)
    if args.plot:
        print("plots:", ", ".join(plots(args.plot, all_figures)))
    healed = all(r["healed"] for f in all_figures for r in f["faults"].values())
    return 0 if healed else 1
