#!/usr/bin/env python3
"""A network of vask nodes in a box.

Makes N node directories from a topology (line, ring, star, grid, a random
connected graph from a seed, or a FidoNet-like hierarchy of zone, region and
net hubs with their own addresses), or takes a directory of existing node
directories, and plays the mailer between them: a round runs vask once on
every node, then carries every attached file to the inbound of the node it is
addressed to; rounds go on until nothing moves. It then checks that every
node has a route to every other node and that following the next hops each
node's route base chooses leads there without a loop; it can send a file
with "vask send" and tell whether it arrived byte-identical and by which hops,
and it draws the network and the chosen routes with Graphviz.

    netsim.py make DIR --topology grid --nodes 12 [--seed 1] [--plan flat|mixed]
                       (a hierarchy has its own address plan)
    netsim.py run DIR [--topology ... to make DIR first] [--send FROM TO]
                      [--picture PREFIX] [--towards NODE]
    netsim.py base NODEDIR --picture PREFIX
    netsim.py scale DIR --topology grid random --sizes 16 25 36 [--chart PNG]
    netsim.py chaos DIR [--topology ...] [--nodes N] [--seed S] [faults: --all,
                        --lose R, --double R, --reorder R, --delay R:K, --flap R:K,
                        --flap-mode off|silent, --crash R:K, --kill R, --skew SECONDS,
                        --partition AT:K] [--rounds N] [--json FILE]
                        [--measure [--sizes 10,20,30] [--plot PREFIX]]

"scale" makes and runs a network of each topology and size in DIR (fault
free, from a cold start), prints the rounds, files and RIPs moved and the
time of each, and with --chart draws the RIPs moved against the size.

Every RIP is a file that is written, packed, unpacked and removed again, so a
large network runs two to three times as fast with DIR on a tmpfs
(/dev/shm) as on a busy disk, where each removal can wait a millisecond or two.

A chaos run (netsim_chaos) runs the network under seeded faults with
traffic, heals it and checks that every invariant holds; --measure applies
each fault kind alone and measures convergence instead (netsim_measures).

Nodes are named by directory name ("node07") or by address ("2:5020/7").
vask is found through VASK_BIN, else build/vask of this checkout. The exit
code is 0 when the network is healthy, 1 when a check failed, 2 on bad
arguments or a missing program.
"""
import argparse
import os
import sys

from netsim_chaos_run import Settings, run_chaos
from netsim_faults import add_options, plan_from_args
from netsim_graph import base_dot, network_dot, render
from netsim_network import Simulation, make_network
from netsim_nodes import read_node
from netsim_plot import line_chart
from netsim_routes import read_route_base
from netsim_topology import PLANS, TOPOLOGIES


def draw_network(sim, prefix, towards=None, path=()):
    """Renders the network; with `towards`, every node's next hop to that node."""
    hops = sim.next_hops(towards) if towards else {}
    text = network_dot([(n.name, f"{n.name}\n{n.main.short()}") for n in sim.nodes],
                       sim.link_pairs(), towards.name if towards else None, hops, path)
    return render(text, prefix)


def draw_base(node_dir, prefix):
    """Renders one node's route base."""
    node = read_node(node_dir)
    routes = [(r.dest.short(), r.via.short(), r.hops) for r in read_route_base(node.dir)]
    links = [link.short() for link in node.links]
    return render(base_dot(node.main.short(), links, routes), prefix)


def _parser():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = p.add_subparsers(dest="command", required=True)
    for name in ("make", "run"):
        s = sub.add_parser(name)
        s.add_argument("dir")
        s.add_argument("--topology", choices=TOPOLOGIES, required=name == "make")
        s.add_argument("--nodes", type=int, default=6)
        s.add_argument("--seed", type=int, default=1)
        s.add_argument("--plan", choices=PLANS, default="flat")
    run = sub.choices["run"]
    run.add_argument("--send", nargs=2, metavar=("FROM", "TO"))
    run.add_argument("--picture", metavar="PREFIX")
    run.add_argument("--towards", metavar="NODE")
    run.add_argument("--max-rounds", type=int, default=200)
    scale = sub.add_parser("scale")
    scale.add_argument("dir")
    scale.add_argument("--topology", nargs="+", choices=TOPOLOGIES, required=True)
    scale.add_argument("--sizes", nargs="+", type=int, required=True)
    scale.add_argument("--seed", type=int, default=1)
    scale.add_argument("--chart", metavar="PNG")
    scale.add_argument("--max-rounds", type=int, default=200)
    base = sub.add_parser("base")
    base.add_argument("node_dir")
    base.add_argument("--picture", metavar="PREFIX", required=True)
    _chaos_parser(sub)
    return p


def _chaos_parser(sub):
    c = sub.add_parser("chaos", description="the network under seeded faults")
    c.add_argument("dir")
    c.add_argument("--topology", choices=TOPOLOGIES, default="random")
    c.add_argument("--nodes", type=int, default=30)
    c.add_argument("--seed", type=int, default=1)
    c.add_argument("--plan", choices=PLANS, default="flat")
    c.add_argument("--rounds", type=int, default=30, help="rounds of the fault phase")
    c.add_argument("--traffic-every", type=int, default=2, metavar="K",
                   help="a file and a netmail every K rounds of the fault phase")
    c.add_argument("--no-twin", action="store_true", help="no fault-free twin to compare")
    c.add_argument("--json", metavar="FILE")
    c.add_argument("--measure", action="store_true",
                   help="measure convergence after each kind of fault alone")
    c.add_argument("--sizes", metavar="N,N,...", help="with --measure: these network sizes")
    c.add_argument("--plot", metavar="PREFIX",
                   help="PNG plots: of the run round by round, or with --measure of the measures")
    c.add_argument("--skew-sweep", metavar="S,S,...",
                   help="with --measure: clock skews (seconds) to try")
    add_options(c)


def command_chaos(args):
    plan = plan_from_args(args)
    if args.nodes < 2 or args.rounds < 0:
        raise ValueError("a chaos run needs two nodes or more and rounds >= 0")
    if args.measure:
        from netsim_measures import command_measure
        return command_measure(args, plan)
    settings = Settings(args.dir, args.topology, args.nodes, args.seed, plan, args.plan,
                        args.rounds, args.traffic_every, not args.no_twin)
    result = run_chaos(settings)
    print(result.text())
    if args.json:
        result.write_json(args.json)
    if args.plot:
        print("picture:", draw_chaos_rounds(result.json()["rounds"], args.plot))
    return 0 if result.ok else 1


def draw_chaos_rounds(rounds, prefix):
    """One chart of a chaos run, round by round: the RIPs the mailer carried
    and the pairs of nodes whose next hops went round in a loop (on a log
    scale, where a round without any has no point)."""
    png = prefix + "-rounds.png"
    series = {"RIPs carried": [(r["round"], r["RIPs"]) for r in rounds],
              "looping pairs": [(r["round"], r["looping pairs"]) for r in rounds]}
    line_chart(png, "A chaos run, round by round", "round", "count (log scale)",
               {name: [(x, y) for x, y in points if y > 0] for name, points in series.items()},
               log_y=True)
    return png


def command_run(args):
    if args.topology:
        make_network(args.dir, args.topology, args.nodes, args.seed, args.plan)
    sim = Simulation(args.dir)
    sim.settle(args.max_rounds)
    sent = None
    if args.send:
        sent = sim.send_and_check(sim.node(args.send[0]), sim.node(args.send[1]),
                                  max_rounds=args.max_rounds)
    report = sim.report(sent)
    print(report.text())
    if args.picture:
        towards = sim.node(args.towards or (args.send[1] if args.send else sim.nodes[0].name))
        path = sent.path_names if sent else ()
        print("picture:", ", ".join(draw_network(sim, args.picture, towards, path)))
    return 0 if report.healthy else 1


def command_scale(args):
    """Cold starts at every size; a table and optionally a chart of RIPs moved."""
    series, healthy = {}, True
    print("topology nodes rounds files RIPs seconds")
    for kind in args.topology:
        for n in args.sizes:
            directory = os.path.join(args.dir, f"{kind}{n}")
            make_network(directory, kind, n, args.seed)
            sim = Simulation(directory)
            sim.settle(args.max_rounds)
            report = sim.report()
            healthy = healthy and report.healthy
            print(f"{kind} {n} {report.rounds} {report.moved} {report.rips} "
                  f"{report.seconds:.1f}{'' if report.healthy else ' NOT HEALTHY'}", flush=True)
            series.setdefault(kind, []).append((n, report.rips))
    if args.chart:
        line_chart(args.chart, "RIPs moved in a cold start", "nodes", "RIPs moved", series,
                   log_y=True)
        print("chart:", args.chart)
    return 0 if healthy else 1


def main(argv=None):
    args = _parser().parse_args(argv)
    try:
        return _dispatch(args)
    except (OSError, ValueError, KeyError, RuntimeError) as e:
        print(f"netsim: {e}", file=sys.stderr)
        return 2


def _dispatch(args):
    if args.command == "make":
        make_network(args.dir, args.topology, args.nodes, args.seed, args.plan)
        return 0
    if args.command == "chaos":
        return command_chaos(args)
    if args.command == "base":
        print("picture:", ", ".join(draw_base(args.node_dir, args.picture)))
        return 0
    if args.command == "scale":
        return command_scale(args)
    return command_run(args)


if __name__ == "__main__":
    sys.exit(main())
