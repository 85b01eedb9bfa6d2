"""The API table's generator (win16/gen_api.py): the glue it makes pushes the
words of each function in the table's order and widths, its import slots
carry fixups for the table's module and ordinal once linked, and a table
that could make them disagree is refused."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

WIN16 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "win16")
sys.path.insert(0, WIN16)
import gen_api  # noqa: E402

TABLE = os.path.join(WIN16, "api.table")
PUSH = {"word": ["Word"], "s_word": ["Word"], "handle": ["Word"], "unlock": ["Word"], "free": ["Word"]}


def generated(table_text):
    out = tempfile.TemporaryDirectory()
    path = os.path.join(out.name, "api.table")
    with open(path, "w") as f:
        f.write(table_text)
    status = subprocess.run([sys.executable, os.path.join(WIN16, "gen_api.py"), path, out.name],
                            capture_output=True, text=True)
    return out, status


class TheRealTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(TABLE) as f:
            cls.functions, cls.callbacks = gen_api.parse(f.read())
        cls.out, status = generated(open(TABLE).read())
        if status.returncode:
            raise AssertionError(status.stderr)
        cls.glue = open(os.path.join(cls.out.name, "api16_glue.cpp")).read()
        cls.header = open(os.path.join(cls.out.name, "api16.h")).read()

    @classmethod
    def tearDownClass(cls):
        cls.out.cleanup()

    def body(self, fn):
        m = re.search(r'extern "C" [^\n]*\b' + re.escape(fn["cname"]) + r"\((.*?)\) \{\n(.*?)\n\}", self.glue,
                      re.S)
        self.assertIsNotNone(m, fn["cname"])
        return m.group(1), m.group(2)

    def test_each_function_pushes_its_arguments_left_to_right_in_their_widths(self):
        for slot, fn in enumerate(self.functions):
            if fn["cname"] == "-":
                continue
            with self.subTest(fn["cname"]):
                params, body = self.body(fn)
                self.assertEqual(params, ", ".join(f"{t} a{i}" for i, (_, t) in enumerate(fn["params"])))
                self.assertIn(f"GateCall<{gen_api.words(fn)}> c({slot});", body)
                pushes = re.findall(r"c\.(Word|Long)\((.*)\);", body)
                self.assertEqual([w for w, _ in pushes],
                                 [w for k, _ in fn["params"] for w in PUSH.get(k, ["Long"])])
                # Each push takes the argument of its own position.
                for i, (_, expr) in enumerate(pushes):
                    arg = {"wndclass": "class16", "record": "record16"}.get(fn["params"][i][0], f"a{i}")
                    self.assertRegex(expr, rf"\b{arg}\b")

    def test_declarations_name_the_module_and_ordinal_of_the_table(self):
        for fn in self.functions:
            if fn["cname"] != "-":
                self.assertIn(f"{fn['cname']}(" , self.header)
                self.assertIn(f"// {fn['module']}.{fn['ordinal']} {fn['name16']}\n", self.header)

    def test_results_are_widened_by_their_kind(self):
        cases = {"GetSystemMetrics": "static_cast<std::int16_t>(c.Call())",
                 "GetPrivateProfileIntA": "static_cast<std::uint16_t>(c.Call())",
                 "GetTickCount": "return static_cast<DWORD>(c.Call());",
                 "GetDC": "HandleOf(static_cast<std::uint16_t>(c.Call()))",
                 "GetClientRect": "return static_cast<BOOL>(1);"}
        by_name = {fn["cname"]: fn for fn in self.functions}
        for name, expected in cases.items():
            with self.subTest(name):
                self.assertIn(expected, self.body(by_name[name])[1])

    def test_linked_slots_carry_the_fixup_of_their_module_and_ordinal(self):
        with tempfile.TemporaryDirectory() as tmp:
            obj = os.path.join(tmp, "imports16.o")
            elf = os.path.join(tmp, "imports16.elf")
            subprocess.run(["as", "--32", "-o", obj, os.path.join(self.out.name, "imports16.S")], check=True)
            subprocess.run(["ld", "-m", "elf_i386", "-T", os.path.join(WIN16, "code16.ld"), "--no-check-sections",
                            "-o", elf, obj, "--defsym", "enter32=0"], check=True, capture_output=True)
            for section, name in ((".text", "code"), (".ne_fixups", "fixups")):
                subprocess.run(["objcopy", "-O", "binary", "-j", section, elf, os.path.join(tmp, name)], check=True)
            with open(os.path.join(tmp, "code"), "rb") as f:
                code = f.read()
            with open(os.path.join(tmp, "fixups"), "rb") as f:
                records = f.read()
            nm = subprocess.run(["nm", elf], capture_output=True, text=True, check=True).stdout
            symbols = {p[2]: int(p[0], 16) for p in (line.split() for line in nm.splitlines()) if len(p) == 3}
        self.assertEqual(len(records), 8 * len(self.functions))
        slots = symbols["import_slots"]
        for slot, fn in enumerate(self.functions):
            segment, offset, module, ordinal = struct.unpack_from("<4H", records, 8 * slot)
            with self.subTest(fn["name16"]):
                self.assertEqual((segment, offset), (1, slots + 4 * slot))
                self.assertEqual(gen_api.MODULES[module - 1], fn["module"])
                self.assertEqual(ordinal, fn["ordinal"])
                self.assertEqual(code[offset:offset + 4], b"\xff\xff\x00\x00")
        # One exported entry per callback, in the table's order.
        entries = code[symbols["entry_offsets"]:symbols["entry_offsets_end"]]
        self.assertEqual(list(struct.unpack(f"<{len(self.callbacks)}H", entries)),
                         [symbols["entry_" + cb["export"]] for cb in self.callbacks])


class Refusals(unittest.TestCase):
    def test_tables_that_could_disagree_are_refused(self):
        good = "USER 1 MessageBox s_word int MessageBoxA(handle HWND, ptr LPCSTR, ptr LPCSTR, word UINT)\n"
        cases = {
            "an ordinal twice": good + "USER 1 Other word BOOL OtherA(word UINT)\n",
            "a C name twice": good + "USER 2 MessageBox2 s_word int MessageBoxA(word UINT)\n",
            "an unknown kind": "USER 1 MessageBox s_word int MessageBoxA(dword HWND)\n",
            "an unknown module": "SHELL 1 Drag word BOOL DragA(word UINT)\n",
            "an unknown result": "USER 1 MessageBox quad int MessageBoxA(word UINT)\n",
            "an lparam without its message": "USER 111 SendMessage long LRESULT SendMessageA(lparam LPARAM)\n",
            "a line it cannot read": "USER one MessageBox\n",
        }
        for what, table in cases.items():
            with self.subTest(what):
                out, status = generated(table)
                self.assertEqual(status.returncode, 1, status.stderr)
                self.assertFalse(os.path.exists(os.path.join(out.name, "api16.h")))
                out.cleanup()


if __name__ == "__main__":
    unittest.main()
