"""A busy hub for the crash tests: node 2:5020/2 with four links, its inbound
full of announcements (loose and in bundles) and of routed files and netmail
(some to receive, some to relay), and outgoing netmail in its mail directory.

build_template() makes it once; every run works on a copy of it. busy_copy()
makes a copy in which the mailer keeps one link busy, so that the pass waits
for it; small_copy() one with a few pieces of each kind of work."""
import os
import shutil
import subprocess
import tempfile

from vasknode import CRASH, FILE_ATTACHED, KILL_SENT, LOCAL, make_node, rip_text, route, \
    stored_message

HUB = "2:5020/2"
LINKS = ["2:5020/1", "2:5020/3", "2:5020/4", "2:5020/5"]
SENDER = LINKS[0]
# Destinations beyond the links, each reached through one of them.
FAR = {"2:5030/1": "2:5020/3", "2:5040/1": "2:5020/4", "2:5050/1": "2:5020/5",
       "2:5060/1": "2:5020/1"}

ADS_PER_LINK = 100
LOOSE_PER_LINK = 20
BUNDLES_PER_LINK = 2
FILES_FOR_HUB = 12
FILES_TO_RELAY = 16
MAIL_FOR_HUB = 8
MAIL_TO_RELAY = 8
RIFS_IN_BUNDLE = 4
OUTGOING_MAIL = 12
REQUEST_BITS = {0: 0, 1: 0x1000, 2: 0x4000 | 0x2000}   # RRQ; ARQ with REC


def fido(address):
    return address + ".0@fidonet"


# Bundles packed and read by the external programs instead of in-process.
EXTERNAL_ZIP = ("ZIPCMD zip -mj1", "UNZIPCMD unzip -Cjn")

# The mailer's busy flag of the link 2:5020/3, whose far net gets relayed RIFs
# and whose bundles carry the other links' ads.
BUSY_FLAG = os.path.join("outbound", "139c0003.bsy")


def make_hub(*extra):
    """The hub with its links, its routes to the far nodes and no work yet;
    extra: further vask.cfg lines."""
    routes = [route(dest + ".*@fidonet", fido(via)) for dest, via in FAR.items()]
    hub = make_node(HUB, LINKS, routes, *extra)
    hub.write("files/attached.txt", "a file sent along with a netmail\n")
    return hub


def link_ads(link_index, link):
    """The announcements one link sends: distinct addresses in a net of its own."""
    net = 5100 + link_index
    return [rip_text(frm=fido(link), to=fido(HUB), ad=f"2:{net}/{n}",
                     creator=f"2:{net}/{n}", hops=1, path=[fido(link)], seenby=[fido(link)])
            for n in range(1, ADS_PER_LINK + 1)]


def zip_bundle(bundle, members, scratch):
    """Packs the named files into a bundle with the zip program, as a link would."""
    paths = []
    for name, data in members.items():
        paths.append(os.path.join(scratch, name))
        with open(paths[-1], "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
    subprocess.run(["zip", "-q", "-j", bundle, *paths], check=True)
    for p in paths:
        os.remove(p)


def add_ads(hub, extra_bundle_members):
    """Loose RIPs in the inbound, the rest in bundles; the RIFs named in
    extra_bundle_members ride in the first bundle."""
    scratch = tempfile.mkdtemp(prefix="vask_zip_")
    serial = 0
    bundle_no = 0
    for index, link in enumerate(LINKS):
        ads = link_ads(index, link)
        for text in ads[:LOOSE_PER_LINK]:
            serial += 1
            hub.write(f"inbound/rip{serial:05d}.rip", text)
        rest = ads[LOOSE_PER_LINK:]
        share = -(-len(rest) // BUNDLES_PER_LINK)
        for start in range(0, len(rest), share):
            members = {}
            for text in rest[start:start + share]:
                serial += 1
                members[f"rip{serial:05d}.rip"] = text
            if bundle_no == 0:
                members.update(extra_bundle_members)
            bundle_no += 1
            zip_bundle(hub.path("inbound", f"riz{bundle_no:05d}.riz"), members, scratch)
    shutil.rmtree(scratch)


def payload(n):
    return (f"routed file {n}\n".encode() + bytes(range(256))) * (1 + n % 7)


def netmail(orig, dest, attribute, text, subject=""):
    """A stored message from orig to dest (both zone 2) with its INTL kludge."""
    o_net, o_node = map(int, orig.split(":")[1].split("/"))
    d_net, d_node = map(int, dest.split(":")[1].split("/"))
    body = f"\x01INTL {dest} {orig}\r{text}\r"
    return stored_message(attribute, body, orig=(o_net, o_node), dest=(d_net, d_node),
                          subject=subject)


def make_rifs():
    """Runs vask on a scratch sending node (the hub's link 2:5020/1): files sent
    with 'send' and netmail packed from its mail directory. Answers the RIFs it
    attached for the hub, as {name: bytes}."""
    routes = [route(dest + ".*@fidonet", fido(HUB)) for dest in [HUB, *FAR]]
    sender = make_node(SENDER, [HUB], routes)
    try:
        words = []
        far = list(FAR)
        for n in range(FILES_FOR_HUB + FILES_TO_RELAY):
            name = f"data/file{n:03d}.bin"
            with open(sender.write(name, ""), "wb") as f:
                f.write(payload(n))
            to = HUB if n < FILES_FOR_HUB else far[n % len(far)]
            words += ["send", name, to]
        done = sender.run(*words, timeout=120)
        if done.returncode != 0 or "Error" in done.stderr:
            raise RuntimeError("sending node failed to send: " + done.stderr)
        for n in range(MAIL_FOR_HUB + MAIL_TO_RELAY):
            to = HUB if n < MAIL_FOR_HUB else far[n % len(far)]
            with open(sender.path("mail", f"{n + 1}.msg"), "wb") as f:
                f.write(netmail(SENDER, to, LOCAL, f"Netmail number {n} from the link"))
        done = sender.run(timeout=120)
        if done.returncode != 0 or "Error" in done.stderr:
            raise RuntimeError("sending node failed to pack mail: " + done.stderr)
        rifs = {}
        with open(sender.path("outbound", "139c0002.dlo")) as flow:
            for line in flow:
                with open(line.strip()[1:], "rb") as f:
                    rifs[os.path.basename(line.strip())] = f.read()
        expected = FILES_FOR_HUB + FILES_TO_RELAY + MAIL_FOR_HUB + MAIL_TO_RELAY
        if len(rifs) != expected:
            raise RuntimeError(f"sending node attached {len(rifs)} RIFs, not {expected}")
        return rifs
    finally:
        sender.cleanup()


def add_outgoing_mail(hub):
    """The hub's own netmail to far nodes: some Kill/Sent, some with request
    flags, one with a file attached."""
    far = list(FAR)
    for n in range(OUTGOING_MAIL):
        attribute = LOCAL | REQUEST_BITS[n % 3]
        if n % 2:
            attribute |= KILL_SENT
        if n % 5 == 0:
            attribute |= CRASH
        subject = ""
        if n == 3:
            attribute |= FILE_ATTACHED
            subject = "files/attached.txt"
        with open(hub.path("mail", f"{n + 1}.msg"), "wb") as f:
            f.write(netmail(HUB, far[n % len(far)], attribute,
                            f"Hub netmail {n} to the far side", subject))


# The crash test's runs do not sleep: a wait for the busy link is its tries
# alone, one a second, and these many make it most of the pass's work.
BUSY_SECONDS = 30


def busy_copy(template, root):
    """A copy of the template as root/busy_template whose mailer holds 2:5020/3
    busy: every delivery to it waits BUSY_SECONDS and is left pending.
    Answers its directory."""
    busy = os.path.join(root, "busy_template")
    shutil.copytree(template, busy)
    with open(os.path.join(busy, "vask.cfg"), "a") as f:
        f.write(f"BUSYWAIT {BUSY_SECONDS}\n")
    os.makedirs(os.path.join(busy, "outbound"), exist_ok=True)
    with open(os.path.join(busy, BUSY_FLAG), "w") as f:
        f.write("binkd\n")
    return busy


# Small pass: one announcement, one RIF and one netmail (the fourth, which
# carries a file).
SMALL_LINKS = 1
SMALL_RIFS = 1
SMALL_MAIL = ("4.msg",)


def small_copy(template, root):
    """A copy of the template as root/small_template with little work in it,
    and no bundles. Answers its directory."""
    small = os.path.join(root, "small_template")
    shutil.copytree(template, small)
    inbound = os.path.join(small, "inbound")
    rips = sorted(n for n in os.listdir(inbound) if n.endswith(".rip"))
    rifs = sorted(n for n in os.listdir(inbound) if n.endswith(".rif"))
    keep = set(rips[::LOOSE_PER_LINK][:SMALL_LINKS] + rifs[:SMALL_RIFS])
    for name in os.listdir(inbound):
        if name not in keep:
            os.remove(os.path.join(inbound, name))
    for name in os.listdir(os.path.join(small, "mail")):
        if name not in SMALL_MAIL:
            os.remove(os.path.join(small, "mail", name))
    return small


def release_mailer(node_dir):
    """The mailer ends its session with 2:5020/3; answers whether it held it."""
    try:
        os.remove(os.path.join(node_dir, BUSY_FLAG))
        return True
    except FileNotFoundError:
        return False


def build_template(root, *extra):
    """Makes the hub (extra: further vask.cfg lines) as root/template and
    answers its directory."""
    hub = make_hub(*extra)
    rifs = make_rifs()
    names = sorted(rifs)
    in_bundle = {name: rifs[name] for name in names[:RIFS_IN_BUNDLE]}
    for name in names[RIFS_IN_BUNDLE:]:
        with open(hub.path("inbound", name), "wb") as f:
            f.write(rifs[name])
    add_ads(hub, in_bundle)
    add_outgoing_mail(hub)
    template = os.path.join(root, "template")
    shutil.move(hub.dir, template)
    return template
