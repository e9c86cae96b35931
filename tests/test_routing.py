"""The routing engine end to end: advertisements, route losses and the intake."""
import glob
import os
import re
import shutil
import time
import unittest

from vasknode import BINKLEY, basic_config, bundle_rips, flow_lines, linked_node, links_cfg, \
    rip_text

A, B, C = "2:5020/1.0@fidonet", "2:5020/2.0@fidonet", "2:5020/3.0@fidonet"
FLOW_A, FLOW_C = "139c0001.dlo", "139c0003.dlo"


def hub(*extra):
    """Node 2:5020/2 linked to 2:5020/1 and 2:5020/3, with a Binkley outbound;
    its own announcement is not what these tests look at."""
    return linked_node(basic_config("2:5020/2", *BINKLEY, *extra),
                       links_cfg("2:5020/2", ["2:5020/1", "2:5020/3"]), dirs=("inbound",))


def sent_rips(node, flow):
    """The RIPs in the bundles a flow file attaches, in order."""
    rips = []
    for line in flow_lines(node, flow):
        rips += bundle_rips(line[1:]).values()
    return rips


class Advertisement(unittest.TestCase):
    def setUp(self):
        self.a = linked_node(basic_config("2:5020/1", "BINKOUTBOUND .",
                                          "BINKOUTBOUNDDEFAULT outbound"),
                             "2:5020/1 2:5020/2\n", stamps=())
        self.b = hub("VIASELF yes")

    def tearDown(self):
        self.a.cleanup()
        self.b.cleanup()

    def test_road_of_an_advertisement(self):
        r = self.a.run("announce")
        self.assertEqual(r.returncode, 0, r.stderr)
        attached = flow_lines(self.a, "139c0002.dlo")
        self.assertEqual(len(attached), 1, r.stderr)
        self.assertTrue(attached[0].startswith("^/"))
        shutil.copy(attached[0][1:], self.b.path("inbound"))

        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("*!* Ad 2:5020/1.0@fidonet from 2:5020/1.0@fidonet by 2:5020/1.0@fidonet",
                      r.stderr)
        base = self.b.read("RIP_Base")
        self.assertRegex(base, r"(?m)^2:5020/1\.0@fidonet 2:5020/1\.0@fidonet \S+ \S+ 1 \d+ \+ - !$")
        self.assertIn("2:5020/1", self.b.read("routes.inc"))
        self.assertEqual(glob.glob(self.b.path("inbound", "*")), [])

        self.assertEqual(flow_lines(self.b, FLOW_A), [], "nothing goes back to the sender")
        rips = sent_rips(self.b, FLOW_C)
        self.assertEqual(len(rips), 1, r.stderr)
        text = rips[0]
        self.assertIn(f"from {B}\n", text)
        self.assertIn(f"to {C}\n", text)
        self.assertIn(f"ad {A}\nhops 2\n", text)
        self.assertEqual(re.findall(r"(?m)^path (.*)$", text), [B, A])
        self.assertEqual(re.findall(r"(?m)^seenby (.*)$", text), [A, B])

    def test_in_delay_ages_the_stored_route_and_the_copies_sent_on(self):
        self.b.write("links.cfg", "2:5020/2 2:5020/1 IN TIME+=12H\n2:5020/2 2:5020/3\n")
        created = int(time.time()) - 600
        self.b.write("inbound/rip00001.rip",
                     rip_text(frm=A, to=B, ad="2:5020/7", creator="2:5020/7", created=created,
                              hops=3, path=[A], seenby=[A]))
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        # Stored with the hops as received, 12 hours and the 10 minutes on the way older
        # (the day part of the transit borrows by calendar rules, so only the clock part counts).
        line = re.search(r"(?m)^2:5020/7\.0@fidonet 2:5020/1\.0@fidonet "
                         r"\S+ (\d+):(\d+):(\d+) (\d+) ", self.b.read("RIP_Base"))
        self.assertIsNotNone(line, r.stderr)
        hours, minutes, seconds, hops = map(int, line.groups())
        self.assertEqual(hops, 3)
        self.assertLess(abs(hours * 3600 + minutes * 60 + seconds - 43800), 30)
        [sent] = sent_rips(self.b, FLOW_C)
        aged = time.gmtime(created - 43200)
        self.assertIn(f"created {aged.tm_mday}/{aged.tm_mon}/{aged.tm_year - 1900} "
                      f"{aged.tm_hour}:{aged.tm_min}:{aged.tm_sec}\n", sent)
        self.assertIn("hops 4\n", sent)

    def test_same_ad_again_is_ignored(self):
        ad = rip_text(frm=A, to=B, ad=A, hops=1, path=[A], seenby=[A])
        self.b.write("inbound/rip00001.rip", ad)
        self.b.run()
        # Arriving a little later, its age is larger than the stored route's.
        time.sleep(1.2)
        self.b.write("inbound/rip00002.rip", ad)
        r = self.b.run()
        self.assertIn("*** rip gives us no good, ignored\n", r.stderr)
        self.assertIn("RIPs:   1 ignored,   0 new", r.stderr)
        self.assertFalse(self.b.exists("inbound/rip00002.rip"))


class Intake(unittest.TestCase):
    def setUp(self):
        self.b = hub()

    def tearDown(self):
        self.b.cleanup()

    def test_rip_not_for_us_stays(self):
        self.b.write("inbound/rip00001.rip", rip_text(frm=A, to="2:5020/9", ad=A))
        for _ in range(2):
            r = self.b.run()
            self.assertIn("Error: do_one_rip: The rip is not for us (2:5020/9.0@fidonet)\n", r.stderr)
        self.assertTrue(self.b.exists("inbound/rip00001.rip"))

    def test_rip_for_one_of_our_points_is_ours(self):
        self.b.write("inbound/rip00001.rip", rip_text("HI", frm=A, to="2:5020/2.7"))
        r = self.b.run()
        self.assertIn("*!* Got HI from 2:5020/1.0@fidonet\n"
                      "*** Successfully ignored due to stupidity of this VASK version\n", r.stderr)
        self.assertFalse(self.b.exists("inbound/rip00001.rip"))

    def test_ping_is_recorded(self):
        self.b.write("inbound/rip00001.rip", rip_text("PING", frm=A, to=B))
        r = self.b.run()
        self.assertIn("*!* Got PING from 2:5020/1.0@fidonet\n", r.stderr)
        self.assertIn("PING", self.b.read("links.dat"))
        self.assertFalse(self.b.exists("inbound/rip00001.rip"))

    def test_malformed_rips_stay(self):
        self.b.write("inbound/rip00001.rip", "FROM myself\nCREATED 1/2/96 3:04:05\n")
        self.b.write("inbound/rip00002.rip", "garbage\n\x00\xff\n")
        self.b.write("inbound/rip00003.rip", rip_text(frm="2:x/1", to=B, ad=A))
        r = self.b.run()
        self.assertEqual(r.returncode, 0)
        self.assertIn("No AD field in AD-type RIP", r.stderr)
        self.assertIn("Incomplete RIP", r.stderr)
        self.assertIn("Non-digit in number x", r.stderr)
        for n in (1, 2, 3):
            self.assertTrue(self.b.exists(f"inbound/rip0000{n}.rip"))

    def test_rip_from_a_stranger_stays(self):
        stranger = "2:5020/9.0@fidonet"
        self.b.write("inbound/rip00001.rip", rip_text(frm=stranger, to=B, ad=stranger))
        r = self.b.run()
        self.assertIn(f"Error: do_ad: rip is not from our link ({stranger})\n", r.stderr)
        # The inbound is scanned twice in a pass: both times it is refused.
        self.assertIn("  2 filtered", r.stderr)
        self.assertTrue(self.b.exists("inbound/rip00001.rip"))

    def test_in_rules_filter(self):
        self.b.write("links.cfg", "2:5020/2 2:5020/1 IN -2:5020/1\n2:5020/2 2:5020/3\n")
        self.b.write("inbound/rip00001.rip", rip_text(frm=A, to=B, ad=A))
        r = self.b.run()
        self.assertIn("*** rip filtered out\n", r.stderr)
        self.assertFalse(self.b.exists("inbound/rip00001.rip"))
        self.assertNotIn("2:5020/1", self.b.read("RIP_Base"))

    def test_foreign_ad_marked_unless_approved_or_host(self):
        cases = [
            ("2:5020/7", "", True),                     # somebody else's address
            ("2:5020/7", f"{A} 2:5020/7\n", False),    # approved in an .ap file
            ("2:5020/7", f"2:5020/7 {A}\n", True),     # advertiser comes first
        ]
        for ad, approvals, marked in cases:
            node = hub()
            if approvals:
                node.write("links.ap", approvals)
            node.write("inbound/rip00001.rip", rip_text(frm=A, to=B, ad=ad))
            r = node.run()
            node.cleanup()
            self.assertEqual("Non-approved ad, marking as -NA" in r.stderr, marked, (ad, approvals))
            self.assertIn("1 new", r.stderr)

    def test_host_routing_is_not_marked(self):
        host = "2:5020/0.0@fidonet"
        self.b.write("links.cfg", f"2:5020/2 {host}\n")
        self.b.write("inbound/rip00001.rip", rip_text(frm=host, to=B, ad="2:5020/*"))
        r = self.b.run()
        self.assertNotIn("Non-approved", r.stderr)
        self.assertIn("2:5020/*.0@fidonet 2:5020/0.0@fidonet", self.b.read("RIP_Base"))

    def test_map_output(self):
        self.b.write("vask.cfg", self.b.read("vask.cfg") + "MAP maps\n")
        self.b.write("inbound/rip00001.rip", rip_text(frm=A, to=B, ad="2:5020/*"))
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        mapped = glob.glob(self.b.path("maps", "fidonet", "2#5020_$_0.*", "rip00001.rip"))
        self.assertEqual(len(mapped), 1, r.stderr)
        self.assertFalse(self.b.exists("inbound/rip00001.rip"))

    def test_hostile_domain_stays_inside_the_map(self):
        self.b.write("vask.cfg", self.b.read("vask.cfg") + "MAP maps\n")
        self.b.write("inbound/rip00001.rip", rip_text(frm=A, to=B, ad="2:5020/5@..%2F.."))
        self.b.write("inbound/rip00002.rip", rip_text(frm=A, to=B, ad="2:5020/6@a/../../x"))
        r = self.b.run()
        # Each is either refused by the address parser (and stays in the
        # inbound) or by the map writer; none lands outside the map.
        outside = [p for p in glob.glob(self.b.path("**"), recursive=True)
                   if "rip0000" in p and "/maps/" not in p and "/inbound/" not in p]
        self.assertEqual(outside, [], r.stderr)

    def test_failing_unzip_keeps_the_bundle(self):
        self.b.write("vask.cfg", self.b.read("vask.cfg") + "UNZIPCMD no-such-unzip-program\n")
        self.b.write("inbound/riz00001.riz", "not really a zip")
        r = self.b.run()
        self.assertIn("Error: Error executing no-such-unzip-program", r.stderr)
        self.assertTrue(self.b.exists("inbound/riz00001.riz"))

    def test_bundle_name_never_reaches_the_shell(self):
        evil = "x;touch pwned;.riz"
        self.b.write(f"inbound/{evil}", "junk")
        self.b.write("inbound/$(touch pwned2).riz", "junk")
        self.b.run()
        self.assertFalse(self.b.exists("pwned"))
        self.assertFalse(self.b.exists("inbound/pwned"))
        self.assertFalse(self.b.exists("pwned2"))


class RouteLoss(unittest.TestCase):
    def setUp(self):
        self.b = hub()
        stamp = int(time.time())
        self.b.write("RIP_Base",
                     f"2:5020/9.0@fidonet {A} 0/0/0 0:0:1 1 {stamp} + - !\n")

    def tearDown(self):
        self.b.cleanup()

    def test_loss_without_other_route_is_broadcast(self):
        self.b.write("inbound/rip00001.rip",
                     rip_text("OFF", frm=A, to=B, off="2:5020/9", path=[A], seenby=[A]))
        r = self.b.run()
        self.assertIn("*!* Removing route to 2:5020/9.0@fidonet via 2:5020/1.0@fidonet\n", r.stderr)
        self.assertIn("*!* Lost all routes to 2:5020/9.0@fidonet\n", r.stderr)
        self.assertIn("*** Broadcasting off for 2:5020/9.0@fidonet\n", r.stderr)
        self.assertNotIn("2:5020/9", self.b.read("RIP_Base"))
        self.assertEqual(flow_lines(self.b, FLOW_A), [])
        [loss] = sent_rips(self.b, FLOW_C)
        self.assertIn("type OFF\n", loss)
        self.assertIn("off 2:5020/9.0@fidonet\nhops 1\n", loss)

    def test_loss_that_takes_no_route_goes_no_further(self):
        self.b.write("inbound/rip00001.rip",
                     rip_text("OFF", frm=A, to=B, off="2:5020/7", path=[A], seenby=[A]))
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("*** No route to 2:5020/7.0@fidonet here, loss not passed on\n", r.stderr)
        self.assertEqual(flow_lines(self.b, FLOW_A) + flow_lines(self.b, FLOW_C), [])
        self.assertEqual(os.listdir(self.b.path("inbound")), [])

    def test_late_loss_keeps_a_route_advertised_after_it(self):
        self.b.write("inbound/rip00001.rip",
                     rip_text("OFF", frm=A, to=B, off="2:5020/9", path=[A], seenby=[A],
                              created=time.time() - 3600))
        r = self.b.run()
        self.assertIn("*!* Keeping route to 2:5020/9.0@fidonet via 2:5020/1.0@fidonet: "
                      "advertised after the loss\n", r.stderr)
        self.assertIn("2:5020/9.0@fidonet " + A, self.b.read("RIP_Base"))
        self.assertNotIn("Broadcasting off", r.stderr)

    def test_loss_with_other_route_answers_the_link(self):
        stamp = int(time.time())
        self.b.write("RIP_Base", self.b.read("RIP_Base") +
                     f"2:5020/9.0@fidonet {C} 0/0/0 0:0:1 1 {stamp} + - !\n")
        self.b.write("inbound/rip00001.rip",
                     rip_text("OFF", frm=A, to=B, off="2:5020/9", path=[A], seenby=[A]))
        r = self.b.run()
        self.assertIn("*!* Lost some routes to 2:5020/9.0@fidonet\n", r.stderr)
        self.assertEqual(flow_lines(self.b, FLOW_C), [])
        [answer] = sent_rips(self.b, FLOW_A)
        self.assertIn("type AD\n", answer)
        self.assertIn("flags + -NA,RES !\n", answer)
        self.assertIn("ad 2:5020/9.0@fidonet\nhops 0\n", answer)
        created = re.search(r"(?m)^created (\d+)/(\d+)/(\d+) ", answer).groups()
        age = time.time() - time.mktime((int(created[2]) + 1900, int(created[1]),
                                         int(created[0]), 0, 0, 0, 0, 0, 0))
        self.assertGreater(age, 29 * 86400)
        self.assertIn(f"2:5020/9.0@fidonet {C}", self.b.read("RIP_Base"))

    def test_loss_from_a_stranger_is_filtered(self):
        stranger = "2:5020/8.0@fidonet"
        self.b.write("inbound/rip00001.rip", rip_text("OFF", frm=stranger, to=B, off="2:5020/9"))
        r = self.b.run()
        self.assertIn("Got a rip from unknown node: ", r.stderr)
        self.assertIn("*** rip is filtered out\n", r.stderr)
        self.assertIn("2:5020/9", self.b.read("RIP_Base"))

    def test_off_command(self):
        r = self.b.run("off", "2:5020/9")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("*!* Processing route loss for 2:5020/9.0@fidonet\n", r.stderr)
        self.assertIn("*** Broadcasting off for 2:5020/9.0@fidonet\n", r.stderr)
        self.assertNotIn("2:5020/9", self.b.read("RIP_Base"))
        for flow in (FLOW_A, FLOW_C):
            [loss] = sent_rips(self.b, flow)
            self.assertIn("type OFF\n", loss)
            self.assertEqual(re.findall(r"(?m)^path (.*)$", loss), [B, B])


class Healing(unittest.TestCase):
    """What brings a way back quickly after mail was lost, a link was away or
    a clock runs wrong, without waiting for the routes to time out."""
    def setUp(self):
        self.b = hub()
        self.stamp = int(time.time()) - 3600
        self.b.write("RIP_Base", f"2:5020/9.0@fidonet {A} 0/0/0 0:0:1 2 {self.stamp} + - !\n")

    def tearDown(self):
        self.b.cleanup()

    def test_the_routes_own_next_hop_renews_it(self):
        # A later announcement that came more slowly than the first one.
        self.b.write("inbound/rip00001.rip", rip_text(frm=A, to=B, creator="2:5020/9",
                                                      ad="2:5020/9", hops=2,
                                                      created=time.time() - 60))
        r = self.b.run()
        self.assertIn("*** Rip renews the route from the same link\n", r.stderr)
        [renewed] = sent_rips(self.b, FLOW_C)
        self.assertIn("ad 2:5020/9.0@fidonet\nhops 3\n", renewed)

    def test_an_advertisement_from_a_clock_days_ahead_times_out_nothing(self):
        self.b.write("inbound/rip00001.rip", rip_text(frm=C, to=B, creator="2:5020/9",
                                                      ad="2:5020/9", hops=5,
                                                      created=time.time() + 10 * 86400))
        r = self.b.run()
        self.assertNotIn("*!* Route (", r.stderr)
        self.assertIn("*** rip gives us no good, ignored\n", r.stderr)
        self.assertIn(f"2:5020/9.0@fidonet {A}", self.b.read("RIP_Base"))

    def test_a_new_link_is_offered_the_routes_at_once(self):
        # links.dat knows 2:5020/1 from earlier runs; 2:5020/3 was added since.
        self.b.write("links.dat", f"{B} {A} 0 0 0 0 0 0 0 0 0 0 0 : : !\n")
        self.b.write("RIP_Base", self.b.read("RIP_Base") +
                     f"{B} {B} 0/0/0 0:0:0 0 {self.stamp} + - !\n")
        r = self.b.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("*** New link 2:5020/3.0@fidonet: offered it 2 routes\n", r.stderr)
        offered = sorted(sent_rips(self.b, FLOW_C), key=lambda rip: "ad 2:5020/9" in rip)
        self.assertEqual(len(offered), 2)
        self.assertIn(f"ad {B}\nhops 1\n", offered[0])  # our own address, made now
        self.assertIn("ad 2:5020/9.0@fidonet\nhops 3\n", offered[1])
        self.assertIn("creator 2:5020/9.0@fidonet\n", offered[1])
        made = time.strftime("%-d/%-m/%y %-H:%-M:%-S", time.gmtime(self.stamp - 1))
        self.assertIn(f"created {made.split('/')[0]}/", offered[1])
        self.assertEqual(flow_lines(self.b, FLOW_A), [], "the known link hears nothing")
        self.assertNotIn("New link", self.b.run().stderr, "only once")


class Announcements(unittest.TestCase):
    def test_announcement_file_with_modifiers(self):
        node = hub("ANNOUNCEFROMADFILES yes")
        os.remove(node.path("Announce.Tim"))
        node.write("net.ad", "; our net\n\n2:5020/* !2d &1 -2:5020/3\n")
        r = node.run()
        base = node.read("RIP_Base")
        node.cleanup()
        self.assertIn("*!* Announcing from net.ad\n", r.stderr)
        self.assertIn("*** Announcing 2:5020/* !2d &1 -2:5020/3\n", r.stderr)
        self.assertIn("*** Announcing our address: 2:5020/2.0@fidonet\n", r.stderr)
        # The '-' modifier keeps it from the link in its seen-by list.
        self.assertIn("***     Will not come to 2:5020/3.0@fidonet due to seenby\n", r.stderr)
        self.assertRegex(base, r"(?m)^2:5020/\*\.0@fidonet 2:5020/2\.0@fidonet 2/0/0 0:0:\d+ 1 ")


if __name__ == "__main__":
    unittest.main()
