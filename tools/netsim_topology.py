"""Topologies and address plans for a simulated network.

A topology is a list of links, pairs (i, j) with i < j of node indexes
0..n-1. An address plan gives node i its FTN address: "flat" puts every node
in net 2:5020; "mixed" spreads the nodes over several nets, puts every
seventh node in zone 1 and gives the second node a point address as an AKA,
which it uses towards its links, so that the mailer serves zone directories
and point directories as well. (A point is part of its boss node: a node
never sends RIPs to its own points, so a point cannot be a node of its own.)

The "hierarchy" topology is built like a FidoNet zone and brings its own
address plan: a zone coordinator 2:2/0, region hubs 2:50/0, 2:51/0, ...,
nets 2:5020, 2:5030, ... (region 50), 2:5120, ... (region 51), each with its
hub as node 0 and its leaves as nodes 1, 2, ... A leaf links to its net hub,
a net hub to its region hub, a region hub to the zone coordinator, and a few
links chosen from the seed join hubs across the tree, so that losing a hub
need not cut the network.
"""
import math
import random

TOPOLOGIES = ("line", "ring", "star", "grid", "random", "hierarchy")
NODES_PER_NET = 9    # a net's hub and its leaves, about
NETS_PER_REGION = 4
PLANS = ("flat", "mixed")


def _line(n, rng):
    return [(i, i + 1) for i in range(n - 1)]


def _ring(n, rng):
    return _line(n, rng) + ([(0, n - 1)] if n > 2 else [])


def _star(n, rng):
    return [(0, i) for i in range(1, n)]


def grid_shape(n):
    """Rows and columns of the most nearly square grid of n nodes."""
    rows = max(r for r in range(1, math.isqrt(n) + 1) if n % r == 0)
    return rows, n // rows


def _grid(n, rng):
    rows, cols = grid_shape(n)
    links = []
    for i in range(n):
        if (i + 1) % cols:
            links.append((i, i + 1))
        if i + cols < n:
            links.append((i, i + cols))
    return links


def _random(n, rng):
    """A random spanning tree, plus about n/2 more links: connected, a few loops."""
    order = list(range(n))
    rng.shuffle(order)
    links = {tuple(sorted((order[k], order[rng.randrange(k)]))) for k in range(1, n)}
    pairs = [(i, j) for i in range(n) for j in range(i + 1, n) if (i, j) not in links]
    links.update(rng.sample(pairs, min(len(pairs), n // 2)))
    return sorted(links)


def hierarchy_plan(n):
    """(address, index of the node above it or None) of the n nodes of a
    hierarchy: the zone coordinator, the region hubs, then each net's hub
    followed by its leaves."""
    if n < 4:
        raise ValueError("a hierarchy needs at least four nodes: zone, region, net hub, leaf")
    nets = max(1, min(round(n / NODES_PER_NET), (n - 2) // 2))
    regions = max(1, min(math.ceil(nets / NETS_PER_REGION), n - 2 * nets - 1))
    plan = [("2:2/0", None)] + [(f"2:{50 + r}/0", 0) for r in range(regions)]
    leaves = n - len(plan) - nets
    for k in range(nets):
        region = k % regions
        net = (50 + region) * 100 + 20 + 10 * (k // regions)
        hub = len(plan)
        plan.append((f"2:{net}/0", 1 + region))
        plan += [(f"2:{net}/{leaf}", hub) for leaf in range(1, leaves // nets
                                                            + (k < leaves % nets) + 1)]
    return plan


def _hierarchy(n, rng):
    """The tree of the hierarchy plus about one cross link per four hubs."""
    plan = hierarchy_plan(n)
    links = {(up, i) for i, (_, up) in enumerate(plan) if up is not None}
    hubs = [i for i, (address, _) in enumerate(plan) if address.endswith("/0")]
    pairs = [(i, j) for i in hubs for j in hubs if i < j and (i, j) not in links]
    links.update(rng.sample(pairs, min(len(pairs), max(1, len(hubs) // 4))))
    return sorted(links)


def topology(kind, n, seed=1):
    """The links of an n-node network of the given kind."""
    if kind not in TOPOLOGIES:
        raise ValueError(f"unknown topology {kind!r}; one of {', '.join(TOPOLOGIES)}")
    if n < 2:
        raise ValueError("a network needs at least two nodes")
    return globals()["_" + kind](n, random.Random(seed))


def network_addresses(kind, plan, n):
    """The addresses of a network's nodes: a hierarchy brings its own plan."""
    if kind == "hierarchy":
        return [(address,) * 2 for address, _ in hierarchy_plan(n)]
    return addresses(plan, n)


def addresses(plan, n):
    """(main address, address used towards the links) of n nodes under a plan."""
    if plan == "flat":
        return [(f"2:5020/{i + 1}",) * 2 for i in range(n)]
    if plan != "mixed":
        raise ValueError(f"unknown address plan {plan!r}; one of {', '.join(PLANS)}")
    texts = [(f"{1 if i % 7 == 3 else 2}:{5020 + 10 * (i // 4)}/{i + 1}",) * 2 for i in range(n)]
    texts[1] = (texts[1][0], texts[1][0] + ".1")
    return texts


def is_connected(n, links):
    neighbours = {i: set() for i in range(n)}
    for i, j in links:
        neighbours[i].add(j)
        neighbours[j].add(i)
    seen, todo = {0}, [0]
    while todo:
        for k in neighbours[todo.pop()] - seen:
            seen.add(k)
            todo.append(k)
    return len(seen) == n
