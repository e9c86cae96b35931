"""What must hold once a chaos run's network has healed, and the checks.

`check_traffic` finds every file and netmail sent during the faults at its
target (intact copies, changed ones, duplicates) and tells apart what the
mailer lost and nothing sent again; `directory_sizes` measures the places
that must not grow without bound; `classify_errors` sorts the error lines
of the vask runs into those a fault explains and the rest; `compare_routes`
sets the healed network's routes beside those of a fault-free twin.
"""
import glob
import os
from dataclasses import dataclass, field

SIZED = ("inbound", "out", "held", "routed", "outbound")  # directories
SIZED_FILES = ("vask.log", "RIP_Base", "links.dat", "msgid.dat")
MUST_EMPTY = ("inbound", "out")


@dataclass
class Check:
    name: str
    ok: bool
    summary: str
    details: list = field(default_factory=list)


def _received_copies(sim, item):
    node = sim.node(item.target)
    copies, changed = 0, 0
    if item.kind == "file":
        stem = item.name
        for path in glob.glob(os.path.join(glob.escape(node.received), glob.escape(stem) + "*")):
            with open(path, "rb") as f:
                same = f.read() == item.data
            copies, changed = copies + same, changed + (not same)
        return copies, changed
    text, head = item.data[190:].rstrip(b"\0"), item.data[:176]
    for path in glob.glob(os.path.join(glob.escape(node.path("mail")), "*.msg")):
        with open(path, "rb") as f:
            got = f.read()
        if item.name.encode() in got:
            same = got[190:].startswith(text) and got[:72] == head[:72] \
                and got[166:176] == head[166:176]
            copies, changed = copies + same, changed + (not same)
    return copies, changed


def _lost_carrying(lost, item):
    needle = item.data if item.kind == "file" else item.name.encode()
    return any((content.startswith(needle) if item.kind == "file" else needle in content)
               for _round, _a, _b, _name, content in lost)


def _where(sim, item):
    """The places under the nodes where a copy of an undelivered item lies."""
    needle = item.data if item.kind == "file" else item.name.encode()
    found = []
    for n in sim.nodes:
        for root, _dirs, names in os.walk(n.dir):
            for name in names:
                path = os.path.join(root, name)
                own = n.name == item.source and (path == n.path(item.name) or
                                                 os.path.dirname(path) == n.path("mail"))
                if own or os.path.getsize(path) < len(needle):
                    continue
                with open(path, "rb") as f:
                    content = f.read()
                if (content.startswith(needle) if item.kind == "file" else needle in content):
                    found.append(os.path.relpath(path, sim.dir))
    return found


def check_traffic(sim):
    """Counts each tracked item's copies at its target; answers a Check."""
    missing, by_mailer, changed, refused, duplicates = [], [], [], [], 0
    for item in sim.traffic:
        item.copies, item.changed = _received_copies(sim, item)
        duplicates += max(0, item.copies - 1)
        if item.changed:
            changed.append(item)
        if item.copies:
            continue
        if item.refused:
            refused.append(item)
            continue
        item.lost_by_mailer = _lost_carrying(sim.lost, item)
        if not item.lost_by_mailer:
            item.found_in = _where(sim, item)
        (by_mailer if item.lost_by_mailer else missing).append(item)
    describe = lambda i: f"{i.kind} {i.name} {i.source} -> {i.target} (round {i.round})"
    details = [f"MISSING {describe(i)}; lies in: {', '.join(i.found_in) or 'nowhere'}"
               for i in missing]
    details += [f"lost by the mailer: {describe(i)}" for i in by_mailer]
    details += [f"refused by vask send (no route then): {describe(i)}" for i in refused]
    details += [f"CHANGED copy of {describe(i)}" for i in changed]
    delivered = sum(1 for i in sim.traffic if i.copies)
    summary = (f"{delivered}/{len(sim.traffic)} delivered intact, {len(by_mailer)} lost by the "
               f"mailer, {len(refused)} refused by vask send, {len(missing)} missing, "
               f"{len(changed)} changed, "
               f"{duplicates} duplicates")
    return Check("delivery", not missing and not changed, summary, details)


def directory_sizes(sim):
    """{place: [files, bytes]} summed over the nodes."""
    sizes = {}
    for n in sim.nodes:
        for name in SIZED:
            files, size = 0, 0
            for root, _dirs, names in os.walk(n.path(name)):
                files += len(names)
                size += sum(os.path.getsize(os.path.join(root, x)) for x in names)
            total = sizes.setdefault(name + "/", [0, 0])
            total[0] += files
            total[1] += size
        for name in SIZED_FILES:
            total = sizes.setdefault(name, [0, 0])
            if os.path.exists(n.path(name)):
                total[0] += 1
                total[1] += os.path.getsize(n.path(name))
    return sizes


def check_sizes(after_faults, after_heal, after_quiet, leftovers):
    """Inbound and out/ end empty; nothing but the log grows over the quiet stretch."""
    details = []
    for place in MUST_EMPTY:
        left = leftovers.get(place, [])
        temporary = [name for name in left if name.endswith(".tmp")]
        if temporary:
            details.append(f"{place}/ holds {len(temporary)} temporary files at the end: "
                           + ", ".join(temporary[:8]))
        if len(left) > len(temporary):
            details.append(f"{place}/ holds {len(left) - len(temporary)} files at the end: "
                           + ", ".join([n for n in left if n not in temporary][:8]))
    for place, (files, size) in after_quiet.items():
        if place == "vask.log":
            continue
        heal_files, heal_size = after_heal[place]
        if size > max(heal_size * 1.1, heal_size + 4096):
            details.append(f"{place} grew over the quiet stretch: {heal_size} -> {size} bytes")
    table = "; ".join(f"{p} {after_faults[p][1]}/{after_heal[p][1]}/{after_quiet[p][1]}"
                      for p in after_quiet)
    return Check("bounded directories", not details,
                 "bytes after faults/heal/quiet: " + table, details)


def leftover_files(sim):
    found = {}
    for n in sim.nodes:
        for place in MUST_EMPTY:
            for root, _dirs, names in os.walk(n.path(place)):
                found.setdefault(place, []).extend(f"{n.name}/{place}/{x}" for x in names)
    return found


def _explanation(sim, run, line):
    """Which fault explains an error line of a run, or None."""
    healing = run.round <= sim.heal_end
    if ("not from our link" in line or "unknown node" in line) and healing \
            and any(e.kind == "flap" and " off " in e.detail for e in sim.events):
        return "link taken away"
    if "Route not found" in line or "Send failed" in line:
        return "no route during the faults" if healing else None
    if "goes round in a loop" in line:
        return "loop during the faults" if healing else None
    if "exist" in line and any(d[3] == run.node for d in sim.doubled):
        return "file delivered twice"
    if sim.skews.get(run.node) and ("time" in line.lower() or "future" in line.lower()):
        return "clock skew"
    killed_rounds = [r for r, name in sim.killed if name == run.node]
    if run.round in killed_rounds and run.code in (-9, 137):
        return "killed run"
    if any(0 < run.round - r <= 3 for r in killed_rounds):
        return "after a killed run"
    return None


def classify_errors(sim):
    """A Check over every run's error lines and exit codes."""
    explained, unexplained = {}, []
    for run in sim.runs:
        lines = list(run.errors) or ([f"exit code {run.code}"] if run.code else [])
        for line in lines:
            why = _explanation(sim, run, line)
            if why:
                explained[why] = explained.get(why, 0) + 1
            else:
                unexplained.append(f"round {run.round} {run.node} vask "
                                   f"{' '.join(run.words) or '(scan)'}: exit {run.code}: {line}")
    summary = ", ".join(f"{k}: {v}" for k, v in sorted(explained.items())) or "none explained"
    return Check("error lines", not unexplained,
                 f"{len(unexplained)} unexplained; explained: {summary}", unexplained)


def path_lengths(sim):
    """{(a, b): (next hop name, hops to b)}; hops None when the path breaks."""
    routes = sim.routes()
    found = {}
    for a in sim.nodes:
        for b in sim.nodes:
            if a is not b:
                path, why = sim.follow(a, b, routes)
                found[(a.name, b.name)] = (path[1] if len(path) > 1 else None,
                                           None if why else len(path) - 1)
    return found


def compare_routes(chaos, twin):
    """Hop counts per pair equal to the fault-free twin's; next hops counted."""
    mine, theirs = path_lengths(chaos), path_lengths(twin)
    hops_differ = [f"{a}->{b}: {mine[(a, b)][1]} hops, twin {theirs[(a, b)][1]}"
                   for a, b in sorted(theirs) if mine.get((a, b), (0, None))[1]
                   != theirs[(a, b)][1]]
    same_next = sum(1 for k in theirs if mine.get(k, (None,))[0] == theirs[k][0])
    summary = (f"{len(theirs) - len(hops_differ)}/{len(theirs)} pairs with the twin's hop "
               f"count, {same_next}/{len(theirs)} with its next hop")
    return Check("same routes as the fault-free twin", not hops_differ, summary, hops_differ)


def check_healed_routes(sim):
    unreachable, broken = sim.check_routes()
    details = [f"no route {a} -> {b}" for a, b in unreachable]
    details += [f"bad route {a} -> {b}: {' > '.join(p)} ({why})" for a, b, p, why in broken]
    pairs = len(sim.nodes) * (len(sim.nodes) - 1)
    return Check("routes whole", not details,
                 f"{pairs - len(details)}/{pairs} pairs routed without loop or dead end", details)
