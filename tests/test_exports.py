"""The executable exports the string and path entry points by name.

Reads the dynamic symbol table of the executable named by VASK_BIN with
`nm -D` and checks that each of the 34 entry points is a defined text
symbol, and that no other function of the program is exported.
"""
import os
import subprocess
import unittest

EXPORTED = [
    "substr__6stringCFiT1",
    "to_slashes__4pathFv",
    "load__6stringFP6__file",
    "strip_crlf__6stringFv",
    "make_relative_to_dir__4pathF4path",
    "fix__4pathFv",
    "__as__6stringFRC6string",
    "save__6stringCFP6__file",
    "__ct__6stringFRC6string",
    "__pl__6stringCFRC6string",
    "to_backslashes__4pathFv",
    "__apl__6stringFRC6string",
    "strip_leading__6stringFi",
    "parse__6stringCFR6stringT1",
    "__ct__6stringFv",
    "__vc__6stringFi",
    "__vc__6stringCFi",
    "zdie__6stringFPCv",
    "__as__6stringFPCc",
    "__ct__6stringFPCc",
    "recode_upper_128__6stringFPCc",
    "insert__6stringFPC6stringT1",
    "parse__6stringCFR6stringcT1",
    "__ct__6stringFPCUc",
    "c_str__6stringCFv",
    "strip_leading_ws__6stringFv",
    "strip__6stringFiT1",
    "__opPCSc__6stringCFv",
    "__opPCUc__6stringCFv",
    "__pl__FRC6stringPCc",
    "__opPCc__6stringCFv",
    "strip_ws__6stringFv",
    "print__6stringFPCce",
    "__pl__FPCcRC6string",
]


def dynamic_text_symbols(binary):
    """Names of the defined text symbols (type T) in the dynamic table."""
    listing = subprocess.run(["nm", "-D", "--defined-only", binary],
                             capture_output=True, text=True, check=True).stdout
    names = set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] == "T":
            names.add(fields[2].split("@")[0])
    return names


class ExportedNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.symbols = dynamic_text_symbols(os.environ["VASK_BIN"])

    def test_every_entry_point_is_a_defined_text_symbol(self):
        missing = [name for name in EXPORTED if name not in self.symbols]
        self.assertEqual(missing, [])

    def test_no_other_function_is_exported(self):
        self.assertEqual(sorted(self.symbols - set(EXPORTED)), [])


if __name__ == "__main__":
    unittest.main()
