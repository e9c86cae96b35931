"""Pictures of a simulated network and of one node's route base (Graphviz).

`network_dot` draws the nodes and their links; for one destination it turns
each link that some node chose as its next hop into an arrow (blue), so the
routing tree towards that destination shows, and it draws a route's path in
red. `base_dot` draws one node's route base: the node, its links, and every
destination hung under the link that leads there. `render` runs `dot` for PNG
and SVG files.
"""
import shutil
import subprocess


def _quote(text):
    text = str(text).replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return '"' + text + '"'


def _legend(towards, path):
    parts = ["grey lines: links"]
    if towards:
        parts.append(f"blue arrows: each node's next hop towards {towards} (blue box)")
    if path:
        parts.append(f"red: the path from {path[0]} (pink box) to {path[-1]}")
    return "\n".join(parts)


def network_dot(nodes, links, towards=None, next_hops=None, path=()):
    """nodes: [(name, label)]; links: pairs of names; next_hops: {name: name}
    towards the node `towards`; path: the names of a route, in order."""
    next_hops = next_hops or {}
    on_path = set(zip(path, path[1:]))
    lines = ["digraph network {",
             '  layout=neato; overlap=false; sep="+20"; splines=true; fontname=Helvetica;',
             f"  label={_quote(_legend(towards, path))}; labelloc=b;",
             '  node [shape=box, style="rounded,filled", fillcolor=white, fontname=Helvetica];',
             "  edge [dir=none, color=gray50, len=1.6];"]
    for name, label in nodes:
        extra = ", fillcolor=lightblue" if name == towards else \
            ", fillcolor=mistyrose" if path and name == path[0] else ""
        lines.append(f"  {_quote(name)} [label={_quote(label)}{extra}];")
    for a, b in links:
        if next_hops.get(b) == a:
            a, b = b, a
        style = []
        if next_hops.get(a) == b:
            style += ["dir=forward", "color=blue"]
        if (a, b) in on_path or (b, a) in on_path:
            style += ["color=red", "penwidth=3"]
        attributes = f" [{', '.join(style)}]" if style else ""
        lines.append(f"  {_quote(a)} -> {_quote(b)}{attributes};")
    lines.append("}")
    return "\n".join(lines) + "\n"


def base_dot(name, links, routes):
    """One node's route base. links: its link address texts; routes: (dest, via, hops)."""
    lines = ["digraph route_base {", "  rankdir=LR;",
             '  node [shape=box, style="rounded,filled", fillcolor=white, fontname=Helvetica];',
             "  edge [fontname=Helvetica, fontsize=10];",
             f"  {_quote(name)} [fillcolor=lightblue];"]
    for link in links:
        lines.append(f"  {_quote(name)} -> {_quote(link)} [dir=none, penwidth=2];")
    for dest, via, hops in routes:
        if dest == via or via == name:
            continue
        lines.append(f"  {_quote('route ' + dest)} [label={_quote(dest)}, shape=ellipse];")
        lines.append(f"  {_quote(via)} -> {_quote('route ' + dest)} "
                     f"[style=dashed, label={_quote(f'{hops} hops')}];")
    lines.append("}")
    return "\n".join(lines) + "\n"


def render(dot_text, prefix):
    """Writes prefix.dot and renders prefix.png and prefix.svg; answers the
    names written, or raises RuntimeError when Graphviz's dot is missing."""
    dot = shutil.which("dot")
    with open(prefix + ".dot", "w") as f:
        f.write(dot_text)
    if not dot:
        raise RuntimeError("Graphviz 'dot' is not installed (Debian package graphviz)")
    written = [prefix + ".dot"]
    for kind in ("png", "svg"):
        subprocess.run([dot, "-T" + kind, "-o", f"{prefix}.{kind}", prefix + ".dot"],
                       check=True, capture_output=True)
        written.append(f"{prefix}.{kind}")
    return written
