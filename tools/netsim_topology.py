"""Topologies and address plans for a simulated network.

A topology is a list of links, pairs (i, j) with i < j of node indexes
0..n-1. An address plan gives node i its FTN address: "flat" puts every node
in net 2:5020; "mixed" spreads the nodes over several nets, puts every
seventh node in zone 1 and gives the second node a point address as an AKA,
which it uses towards its links, so that the mailer serves zone directories
and point directories as well. (A point is part of its boss node: a node
never sends RIPs to its own points, so a point cannot be a node of its own.)
"""
import math
import random

TOPOLOGIES = ("line", "ring", "star", "grid", "random")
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


def topology(kind, n, seed=1):
    """The links of an n-node network of the given kind."""
    if kind not in TOPOLOGIES:
        raise ValueError(f"unknown topology {kind!r}; one of {', '.join(TOPOLOGIES)}")
    if n < 2:
        raise ValueError("a network needs at least two nodes")
    return globals()["_" + kind](n, random.Random(seed))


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
