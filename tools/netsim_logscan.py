"""Figures read from the nodes' vask logs after a chaos run.

`off_broadcasts` counts, over every node's log, the route losses received,
those passed on ("Broadcasting off for"), and those passed on although the
node removed no route for them (no "Removing route" line between the
"Got routing loss" line and the broadcast): a loss for a destination a node
did not route through the sender need not flood any further.
"""
import os


def off_broadcasts(nodes):
    received = broadcast = without_route = 0
    for node in nodes:
        log = node.path("vask.log")
        if not os.path.exists(log):
            continue
        removed = False
        with open(log, encoding="latin-1") as f:
            for line in f:
                if "Got routing loss" in line:
                    received, removed = received + 1, False
                elif "Removing route" in line:
                    removed = True
                elif "Broadcasting off" in line:
                    broadcast += 1
                    without_route += not removed
    return {"route losses received": received, "route losses passed on": broadcast,
            "passed on without a removed route": without_route}
