"""A damaged message-ID base is set aside as msgid.dat.Bad and built anew; the
run goes on and leaves no temporary build file."""
import os
import unittest

from vasknode import LOCAL, flow_lines, make_node, msgid_header, route, stored_message

B = "2:5020/2.0@fidonet"
DEFAULT_SIZE = 512 + 207 * 512


DAMAGED = [
    ("wrong signature", msgid_header(512, 207, b"<_MSGID_!\0") + bytes(207 * 512),
     "msgid_base::open: Wrong file signature (./msgid.dat)"),
    ("short header", msgid_header(512, 207)[:100], "header::read: read error (./msgid.dat)"),
    ("empty file", b"", "header::read: read error (./msgid.dat)"),
    ("page size 0", msgid_header(0, 207) + bytes(207 * 512),
     "msgid_base::open: Wrong page size or page count (./msgid.dat)"),
    ("more pages than the file holds", msgid_header(512, 208) + bytes(207 * 512),
     "msgid_base::open: Wrong page size or page count (./msgid.dat)"),
    ("fewer pages than the file holds", msgid_header(512, 1) + bytes(207 * 512),
     "msgid_base::open: Wrong page size or page count (./msgid.dat)"),
    ("a directory", None, "msgid_base::open: Can't open (./msgid.dat)"),
]


class DamagedBase(unittest.TestCase):
    def setUp(self):
        self.a = make_node("2:5020/1", ["2:5020/2"], [route("2:5020/3.*@fidonet", B)])
        self.addCleanup(self.a.cleanup)

    def put_message(self):
        with open(self.a.path("mail", "1.msg"), "wb") as f:
            f.write(stored_message(LOCAL, "\x01INTL 2:5020/3 2:5020/1\rHello\r"))

    def left_over_builds(self):
        return [n for n in os.listdir(self.a.dir) if n.startswith("build")]

    def assert_new_base(self):
        with open(self.a.path("msgid.dat"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data), DEFAULT_SIZE)
        self.assertEqual(data[:24], msgid_header(512, 207)[:24])

    def test_a_damaged_base_is_set_aside_and_the_run_goes_on(self):
        for what, damaged, error in DAMAGED:
            with self.subTest(what):
                os.remove(self.a.path("msgid.dat"))
                if damaged is None:
                    os.mkdir(self.a.path("msgid.dat"))
                else:
                    with open(self.a.path("msgid.dat"), "wb") as f:
                        f.write(damaged)
                self.put_message()
                r = self.a.run()
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn(f"Error: {error}\n", r.stderr)
                self.assertIn("Message from", r.stderr, "the mail is packed in the same run")
                self.assertEqual(len(flow_lines(self.a, "139c0002.dlo")), 1)
                os.remove(self.a.path("outbound", "139c0002.dlo"))
                if damaged is None:
                    self.assertTrue(os.path.isdir(self.a.path("msgid.dat.Bad")))
                else:  # it replaces the one kept from the case before
                    with open(self.a.path("msgid.dat.Bad"), "rb") as f:
                        self.assertEqual(f.read(), damaged)
                self.assert_new_base()
                self.assertEqual(self.left_over_builds(), [])
                again = self.a.run()
                self.assertNotIn("Error", again.stderr)

    def test_a_missing_base_is_built_with_one_error_line(self):
        os.remove(self.a.path("msgid.dat"))
        r = self.a.run()
        self.assertEqual(r.returncode, 0, r.stderr)
        errors = [line for line in r.stderr.splitlines() if line.startswith("Error")]
        self.assertEqual(errors, ["Error: msgid_base::open: Can't open (./msgid.dat)"])
        self.assert_new_base()
        self.assertFalse(self.a.exists("msgid.dat.Bad"))
        self.assertEqual(self.left_over_builds(), [])


if __name__ == "__main__":
    unittest.main()
