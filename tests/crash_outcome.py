"""What a processing pass of the hub leaves behind, in a form that does not
depend on file names, and the comparison of two such outcomes.

Attachments are compared by content: a RIP by its text without the creation
time (bundles are unpacked with the unzip program), a RIF by its carried bytes
and its records without the time the tail was written. A kill may leave the
same content attached twice; losing one, or changing it, is a difference."""
import collections
import fnmatch
import hashlib
import os
import subprocess
import tempfile

from vasknode import LOCAL, SENT

INPUT_MASKS = ("rip*.rip", "riz*.riz", "rif*.ri?")
EXAMPLES = 3


def is_input(name):
    return any(fnmatch.fnmatch(name.lower(), mask) for mask in INPUT_MASKS)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def routes(node_dir):
    """The (destination, next hop) pairs of RIP_Base, or None without one."""
    try:
        text = read(os.path.join(node_dir, "RIP_Base")).decode(errors="replace")
    except FileNotFoundError:
        return None
    pairs = set()
    for line in text.splitlines():
        words = line.split()
        if len(words) >= 2 and not line.lstrip().startswith(";"):
            pairs.add((words[0], words[1]))
    return pairs


def received_files(node_dir):
    """The contents of the received files, as a multiset."""
    received = os.path.join(node_dir, "received")
    if not os.path.isdir(received):
        return collections.Counter()
    return collections.Counter(file_key(read(os.path.join(received, n)))
                               for n in os.listdir(received))


def file_key(data):
    first = data.split(b"\n")[0][:40].decode(errors="replace")
    return ("file", repr(first), hashlib.sha1(data).hexdigest())


def messages(node_dir):
    """The stored messages of the mail directory: a multiset of whole messages,
    and the names of those still waiting to be packed (Local, not Sent)."""
    mail = os.path.join(node_dir, "mail")
    found, unpacked = collections.Counter(), []
    for name in os.listdir(mail):
        data = read(os.path.join(mail, name))
        found[message_key(data)] += 1
        attribute = int.from_bytes(data[186:188], "little") if len(data) >= 190 else 0
        if attribute & LOCAL and not attribute & SENT:
            unpacked.append(name)
    return found, sorted(unpacked)


def message_key(data):
    text = data[190:].split(b"\0")[0].decode(errors="replace")
    first = next((line for line in text.split("\r") if line and line[0] != "\x01"), "")
    return ("msg", first, hashlib.sha1(data).hexdigest()[:12])


def rip_key(text):
    """A RIP by its meaning: every line but the creation time."""
    lines = tuple(line for line in text.splitlines() if not line.startswith("created "))
    fields = dict(line.split(" ", 1) for line in lines if " " in line)
    what = fields.get("ad") or fields.get("off") or ""
    return ("RIP", f"{fields.get('type')} {what} to {fields.get('to')}", lines)


def rif_records(data):
    """The records of a RIF's tail as (letter, text) pairs; ValueError when
    the trailer or a record points outside the file."""
    if len(data) < 4:
        raise ValueError("shorter than a trailer")
    start, end = int.from_bytes(data[-4:], "little", signed=True), len(data) - 4
    if not 0 <= start <= end:
        raise ValueError("trailer points outside the file")
    records, at = [], start
    while at < end:
        length = int.from_bytes(data[at:at + 4], "little", signed=True)
        if length < 1 or at + 4 + length > end:
            raise ValueError(f"record at {at} runs outside the tail")
        body = data[at + 5:at + 4 + length]
        records.append((chr(data[at + 4]), body.split(b"\0")[0].decode(errors="replace")))
        at += 4 + length
    return start, records


def rif_key(data):
    """A RIF by its carried bytes and its records, without their write time."""
    try:
        start, records = rif_records(data)
    except ValueError as e:
        return ("bad RIF", str(e), hashlib.sha1(data).hexdigest())
    kept = tuple(r for r in records if r[0] != "C")
    fields = dict(kept)
    label = " ".join(filter(None, (fields.get("Y"), fields.get("N"), "to", fields.get("T"))))
    return ("RIF", label, hashlib.sha1(data[:start]).hexdigest(), kept)


def unzip_rips(bundle):
    """The RIP texts of a bundle, unpacked with the unzip program."""
    with tempfile.TemporaryDirectory(prefix="vask_unzip_") as scratch:
        done = subprocess.run(["unzip", "-qq", "-o", bundle, "-d", scratch],
                              capture_output=True, text=True)
        if done.returncode != 0:
            return [("bad bundle", done.stderr.strip()[:80])]
        return [rip_key(read(os.path.join(scratch, n)).decode(errors="replace"))
                for n in sorted(os.listdir(scratch))]


def contents(path):
    """What an attached or leftover file carries, as comparable keys."""
    name = os.path.basename(path).lower()
    if name.endswith(".riz"):
        return unzip_rips(path)
    data = read(path)
    if name.endswith(".rip"):
        return [rip_key(data.decode(errors="replace"))]
    if fnmatch.fnmatch(name, "rif*.ri?"):
        return [rif_key(data)]
    return [file_key(data)]


def attachments(node_dir):
    """Per flow file: the multiset of attached contents; and the attachment
    lines that name no file."""
    outbound = os.path.join(node_dir, "outbound")
    attached, dangling, named = {}, [], set()
    for flow in sorted(os.listdir(outbound)) if os.path.isdir(outbound) else []:
        items = attached.setdefault(flow.lower(), collections.Counter())
        with open(os.path.join(outbound, flow), errors="replace") as f:
            for line in f:
                path = line.strip().lstrip("^#~")
                if not path:
                    continue
                named.add(os.path.normpath(path))
                if os.path.isfile(path):
                    items.update(contents(path))
                else:
                    dangling.append(f"{flow}: {line.strip()}")
    return attached, dangling, named


def unattached(node_dir, named):
    """Contents of the files in out/ and routed/ that no flow file names, by key."""
    where = {}
    for sub in ("out", "routed"):
        full = os.path.join(node_dir, sub)
        for name in sorted(os.listdir(full)) if os.path.isdir(full) else []:
            path = os.path.join(full, name)
            if os.path.normpath(path) not in named and is_input(name):
                for key in contents(path):
                    where.setdefault(key, f"{sub}/{name}")
    return where


def unattached_bundles(node_dir, named):
    """Bundles in out/ that no flow file names: every bundle made must leave.
    Only the last two parts of a name count, so that a copy of a node's
    directory (whose flow files name the original) can be checked too."""
    out = os.path.join(node_dir, "out")
    names = sorted(os.listdir(out)) if os.path.isdir(out) else []
    tails = {os.path.join(*p.split(os.sep)[-2:]) for p in named}
    return [f"out/{n}" for n in names if fnmatch.fnmatch(n.lower(), "riz*.riz")
            and os.path.join("out", n) not in tails]


def leftovers(node_dir):
    """Inputs still waiting in the inbound or the home directory."""
    left = []
    for sub in ("inbound", "."):
        full = os.path.join(node_dir, sub)
        left += [os.path.normpath(os.path.join(sub, n)) for n in sorted(os.listdir(full))
                 if is_input(n) and os.path.isfile(os.path.join(full, n))]
    return left


def error_lines(output):
    return [line for line in output.splitlines() if line.startswith("Error")]


Outcome = collections.namedtuple(
    "Outcome", "routes files mail unpacked attached dangling unattached unattached_bundles "
    "leftovers errors")


def collect(node_dir, output=""):
    """The outcome of the runs made in node_dir; output is the last run's text."""
    attached, dangling, named = attachments(node_dir)
    mail, unpacked = messages(node_dir)
    return Outcome(routes(node_dir), received_files(node_dir), mail, unpacked, attached,
                   dangling, unattached(node_dir, named), unattached_bundles(node_dir, named),
                   leftovers(node_dir), error_lines(output))


def show(key):
    return " ".join(str(part) for part in key[:2])


def group(title, items):
    """One difference line: a count and the first few examples."""
    items = list(items)
    if not items:
        return []
    more = f" (and {len(items) - EXAMPLES} more)" if len(items) > EXAMPLES else ""
    return [f"{title}: {len(items)}: " + "; ".join(items[:EXAMPLES]) + more]


def compare_routes(ref, got):
    if got is None:
        return ["RIP_Base missing"]
    return (group("routes lost", sorted(f"{d} via {v}" for d, v in ref - got)) +
            group("routes gained", sorted(f"{d} via {v}" for d, v in got - ref)))


def compare_once(title, ref, got):
    """Things that must be present exactly once, as in the reference."""
    return (group(f"{title} missing", [show(k) for k in ref if got[k] < ref[k]]) +
            group(f"{title} twice", [show(k) for k in got if ref[k] and got[k] > ref[k]]) +
            group(f"{title} unexpected", [show(k) for k in got if not ref[k]]))


def compare_attachments(ref, got, lying_about):
    diffs = []
    for flow in sorted(set(ref) | set(got)):
        want, have = ref.get(flow, collections.Counter()), got.get(flow, collections.Counter())
        lost = [k for k in want if not have[k]]
        for kind in sorted({k[0] for k in lost}):
            diffs += group(f"{flow}: {kind} attachment lost", [
                show(k) + (f" [left unattached in {lying_about[k]}]" if k in lying_about else "")
                for k in lost if k[0] == kind])
        diffs += group(f"{flow}: attachment unexpected", [show(k) for k in have if not want[k]])
    return diffs


def compare(ref, got):
    """Every difference of got from the reference outcome, as text lines."""
    return (compare_routes(ref.routes, got.routes) +
            compare_once("received file", ref.files, got.files) +
            compare_once("message", ref.mail, got.mail) +
            group("netmail left unpacked", got.unpacked) +
            compare_attachments(ref.attached, got.attached, got.unattached) +
            group("attachment of a missing file", got.dangling) +
            group("bundle left unattached", got.unattached_bundles) +
            group("input left behind", got.leftovers) +
            group("error in the rerun", got.errors))
