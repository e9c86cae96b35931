"""What a simulation run found: the vask runs, a routed file, the verdict."""
from dataclasses import dataclass, field


@dataclass
class Run:
    round: int
    node: str
    words: tuple
    code: int
    errors: list


@dataclass
class Sent:
    """A file sent with "vask send" and what became of it."""
    source: str
    target: str
    name: str
    arrived: bool = False
    identical: bool = False
    via: list = field(default_factory=list)         # the "Via" addresses of .HISTORY
    path_names: list = field(default_factory=list)  # node names, source to target


@dataclass
class Report:
    rounds: int
    settled: bool
    moved: int
    renamed: int
    seconds: float
    runs: list
    log_errors: list
    problems: list          # mailer problems: undeliverable, missing files, strays
    unreachable: list       # (from, to): no route at the first node
    broken: list            # (from, to, path, why): route leads nowhere or loops
    sent: Sent = None
    rips: int = 0           # RIPs in the files moved, bare and bundled

    @property
    def healthy(self):
        bad_runs = [r for r in self.runs if r.code != 0 or r.errors]
        sent_ok = self.sent is None or self.sent.identical
        return (self.settled and not bad_runs and not self.log_errors and not self.problems
                and not self.unreachable and not self.broken and sent_ok)

    def text(self):
        codes = {}
        for r in self.runs:
            codes[r.code] = codes.get(r.code, 0) + 1
        lines = [f"rounds: {self.rounds}{'' if self.settled else ' (still moving: stopped)'}",
                 f"files moved: {self.moved} ({self.renamed} renamed on arrival)",
                 f"RIPs moved: {self.rips}",
                 f"vask runs: {len(self.runs)}, exit codes: "
                 + ", ".join(f"{c}: {k} runs" for c, k in sorted(codes.items())),
                 f"time: {self.seconds:.1f} s"]
        lines += [f"exit code {r.code}: round {r.round}, {r.node}, vask {' '.join(r.words)}"
                  for r in self.runs if r.code != 0]
        lines += [f"log error: {node}: {line}" for node, line in self.log_errors]
        lines += [f"mailer: {p}" for p in self.problems]
        lines += [f"no route: {a} -> {b}" for a, b in self.unreachable]
        lines += [f"bad route: {a} -> {b}: {' > '.join(p)} ({why})" for a, b, p, why in self.broken]
        lines.append("routes: " + ("every node reaches every other node, no loops"
                                   if not self.unreachable and not self.broken else "FAULTY"))
        if self.sent:
            s = self.sent
            state = "byte-identical" if s.identical else "CHANGED" if s.arrived else "MISSING"
            lines.append(f"sent {s.name} {s.source} -> {s.target}: {state}, via "
                         + (" > ".join(s.via) or "-") + f"; path {' > '.join(s.path_names)}")
        lines.append("healthy" if self.healthy else "NOT HEALTHY")
        return "\n".join(lines)
