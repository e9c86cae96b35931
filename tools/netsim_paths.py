"""Where the next hops of a whole network lead, pair by pair, at scale.

`HopTable` takes every node's route base once and knows each node's next hop
towards every other node (the route lookup of `netsim_routes`), then follows
the hops from every source towards a target, reusing what it found from the
nodes further along: the path from a node is that node plus the path from
its next hop. A walk that comes back to one of its own nodes has found a
loop, and each node of the loop loops from where it stands.
"""
from netsim_routes import route_lookup


class HopTable:
    def __init__(self, nodes, routes):
        """nodes: the network's nodes in order; routes: {node name: route list}."""
        self.nodes = nodes
        self.by_name = {n.name: n for n in nodes}
        self.owners = {}
        for n in nodes:
            for address in n.addresses:
                self.owners.setdefault(address, n)
        self.lookups = {n.name: route_lookup(routes.get(n.name, [])) for n in nodes}
        self.walks = {}  # target name -> {source name: (path, why)}

    def via(self, node, target):
        """The address `node` sends towards `target` by, or None."""
        return self.lookups[node.name](target.main)

    def step(self, node, target):
        """(next node, None) or (None, why the hop from `node` leads nowhere)."""
        via = self.via(node, target)
        if via is None:
            return None, "no route at " + node.name
        following = self.owners.get(via)
        if following is None:
            return None, f"next hop {via} is no node"
        if via not in node.links:
            return None, f"next hop {via} is no link of {node.name}"
        return following, None

    def follow(self, source, target):
        """(node names from source on, None when it reaches target, else why not)."""
        return self._walks(target)[source.name]

    def _walks(self, target):
        if target.name not in self.walks:
            done = {target.name: ([target.name], None)}
            for source in self.nodes:
                self._walk_from(source, target, done)
            self.walks[target.name] = done
        return self.walks[target.name]

    def _walk_from(self, source, target, done):
        """Follows from source until a node already done, a dead end or a
        loop, then fills in every node of the walk from its successor."""
        walk, at, current = [], {}, source
        while current.name not in done:
            following, why = self.step(current, target)
            if why:
                done[current.name] = ([current.name], why)
                break
            at[current.name] = len(walk)
            walk.append(current.name)
            if following.name in at:
                walk, current = self._close_loop(walk, at[following.name], done)
                break
            current = following
        path, why = done[current.name]
        for name in reversed(walk):
            path = [name] + path
            done[name] = (path, why)

    def _close_loop(self, walk, start, done):
        """Marks every node of the loop walk[start:] done; answers the walk
        before the loop and the loop's first node."""
        cycle = walk[start:]
        for i, name in enumerate(cycle):
            done[name] = (cycle[i:] + cycle[:i] + [name], "loop")
        return walk[:start], self.by_name[cycle[0]]

    def next_hops(self, target):
        """{node name: name of its next hop towards target} (hops to no node left out)."""
        hops = {}
        for n in self.nodes:
            via = self.via(n, target) if n is not target else None
            owner = self.owners.get(via) if via else None
            if owner:
                hops[n.name] = owner.name
        return hops


def loop_length(path):
    """The number of nodes in the loop a looping path ends in."""
    return len(path) - 1 - path.index(path[-1])
