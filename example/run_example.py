"""Runs vask on the three-node example network and plays the mailer between runs.

Node 2:5020/2 links 2:5020/1 and 2:5020/3. Each round runs vask in some nodes;
between rounds every file a node attached in its Binkley-style outbound is
carried into the inbound of the node the flow file is named after, the way
binkd would (a '^' line: the file is removed once sent, then the flow file).
"""
import glob
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
VASK = os.path.join(HERE, "..", "build", "vask")
RUN = os.path.join(HERE, "run")
NODES = {1: "node1", 2: "node2", 3: "node3"}  # node number in net 5020 -> directory


def run_vask(node, *words):
    print(f"==== vask {' '.join(words) or '(scan)'} in {NODES[node]} (2:5020/{node})", flush=True)
    result = subprocess.run([VASK, *words], cwd=os.path.join(RUN, NODES[node]),
                            env=dict(os.environ, TZ="UTC"), stderr=subprocess.STDOUT)
    if result.returncode != 0:
        print(f"     exit code {result.returncode}")


def carry_mail():
    """Moves every attached file to the inbound of the node it is meant for."""
    for number, name in NODES.items():
        for flow in sorted(glob.glob(os.path.join(RUN, name, "outbound", "*.?lo"))):
            net_node = os.path.basename(flow)[:8]
            target = int(net_node[4:], 16)
            with open(flow) as f:
                for line in f:
                    if not line.startswith("^"):
                        continue
                    sent = line[1:].rstrip("\n")
                    inbound = os.path.join(RUN, NODES[target], "inbound")
                    shutil.copy(sent, inbound)
                    os.remove(sent)
                    print(f"---- mailer: {name} -> {NODES[target]}: {os.path.basename(sent)}")
            os.remove(flow)


def show(node, name):
    path = os.path.join(RUN, NODES[node], name)
    print(f"---- {NODES[node]}/{name}:")
    if os.path.exists(path):
        with open(path) as f:
            print(f.read().rstrip() or "(empty)")
    else:
        print("(none)")


def main():
    if not os.path.exists(VASK):
        sys.exit("build/vask is missing: build first")
    shutil.rmtree(RUN, ignore_errors=True)
    shutil.copytree(os.path.join(HERE, "network"), RUN)
    run_vask(1, "announce")
    run_vask(3, "announce")
    carry_mail()
    run_vask(2)
    carry_mail()
    run_vask(1)
    run_vask(3)
    for node in NODES:
        show(node, "RIP_Base")
        show(node, "routes.inc")
    print(f"The nodes' directories, logs included, are in {RUN}")


if __name__ == "__main__":
    main()
