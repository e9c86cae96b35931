"""The mail packer on a node directory: a message whose attached file cannot
be read leaves nothing behind, messages are read as leniently as they are
written, and every error line names its message."""
import os
import struct
import unittest

from vasknode import FILE_ATTACHED, LOCAL, SENT, flow_lines, make_node, route, stored_message

B = "2:5020/2.0@fidonet"
INTL = "\x01INTL 2:5020/3 2:5020/1\r"


class Packer(unittest.TestCase):
    def setUp(self):
        self.a = make_node("2:5020/1", ["2:5020/2"], [route("2:5020/3.*@fidonet", B)])

    def tearDown(self):
        self.a.cleanup()

    def put_message(self, name, data):
        with open(self.a.path("mail", name), "wb") as f:
            f.write(data)
        return data

    def read_message(self, name):
        with open(self.a.path("mail", name), "rb") as f:
            return f.read()

    def sent_rifs(self):
        """RIFs waiting in routed/ and the lines attaching them for the next hop."""
        routed = self.a.path("routed")
        made = sorted(os.listdir(routed)) if os.path.isdir(routed) else []
        return made, flow_lines(self.a, "139c0002.dlo")

    def test_an_attachment_that_cannot_be_read_sends_nothing_on_any_run(self):
        os.mkfifo(self.a.path("pipe"))
        cases = [("pipe", "not a regular file")]
        if os.geteuid() != 0:  # root reads a file of mode 000 all the same
            self.a.write("locked.txt", "secret")
            os.chmod(self.a.path("locked.txt"), 0)
            cases.append(("locked.txt", "Permission denied"))
        for attached, cause in cases:
            with self.subTest(attached):
                message = self.put_message("1.msg", stored_message(
                    LOCAL | FILE_ATTACHED, INTL + "See the file\r", subject=self.a.path(attached)))
                for _ in range(2):
                    r = self.a.run()
                    self.assertIn(f"Error: pack_msg: Can't read attached file "
                                  f"{self.a.path(attached)}: {cause} (mail/1.msg)\n", r.stderr)
                    self.assertNotIn("Message from", r.stderr)
                    self.assertEqual(self.sent_rifs(), ([], []))
                    self.assertEqual(self.read_message("1.msg"), message)

    def test_messages_are_read_as_leniently_as_they_are_written(self):
        cases = [
            ("FMPT with a tail", "\x01FMPT 7 junk\r", "Hello", "2:5020/1.7@fidonet"),
            ("72-byte subject without its zero", "", "s" * 72, "2:5020/1.0@fidonet"),
        ]
        for what, kludge, subject, sender in cases:
            with self.subTest(what):
                self.put_message("1.msg", stored_message(LOCAL, INTL + kludge + "Hello C\r",
                                                         subject=subject))
                r = self.a.run()
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertNotIn("Error", r.stderr)
                self.assertIn(f"*** Message from {sender} to 2:5020/3.0@fidonet\n", r.stderr)
                self.assertEqual(struct.unpack_from("<H", self.read_message("1.msg"), 186)[0],
                                 LOCAL | SENT)
                made, attached = self.sent_rifs()
                self.assertEqual(len(attached), 1)
                for name in made:
                    os.remove(self.a.path("routed", name))
                os.remove(self.a.path("outbound", "139c0002.dlo"))

    def test_error_lines_name_the_message(self):
        no_route = self.put_message("1.msg", stored_message(
            LOCAL, "\x01INTL 2:5050/1 2:5020/1\rHello\r", dest=(5050, 1)))
        short = self.put_message("2.msg", b"\x01INTL 2:5020/3 2:5020/1\r")
        r = self.a.run()
        self.assertIn("Error: base::find_route: EOF "
                      "(Route not found for 2:5050/1.0@fidonet, message mail/1.msg)\n", r.stderr)
        self.assertIn("Error: get_header: Can't read *.msg header of mail/2.msg "
                      "(file shorter than 190 bytes)\n", r.stderr)
        self.assertEqual((self.read_message("1.msg"), self.read_message("2.msg")),
                         (no_route, short))
        self.assertEqual(self.sent_rifs(), ([], []))


if __name__ == "__main__":
    unittest.main()
