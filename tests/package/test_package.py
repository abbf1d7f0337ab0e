"""Examines the library installed under $PREFIX: what it exports and needs, and that ctypes can drive it."""

import ctypes
import os
import re
import subprocess
import unittest
from pathlib import Path

from clang.cindex import CursorKind, Diagnostic, Index

SOURCE = Path(__file__).parents[2]
INCLUDE = Path(os.environ["PREFIX"]) / "include"
LIBRARY = str(Path(os.environ["PREFIX"]) / "lib" / "libredozuzo.so")

CLASSES = {CursorKind.CLASS_DECL, CursorKind.STRUCT_DECL}
SCOPES = CLASSES | {CursorKind.NAMESPACE, CursorKind.UNEXPOSED_DECL, CursorKind.LINKAGE_SPEC}
FUNCTIONS = {CursorKind.FUNCTION_DECL, CursorKind.CXX_METHOD, CursorKind.CONSTRUCTOR, CursorKind.DESTRUCTOR,
             CursorKind.CONVERSION_FUNCTION}


def output_of(*command, given=None):
    return subprocess.run(command, input=given, capture_output=True, text=True, check=True).stdout


def demangled(names):
    """Demangling also folds the variants of a constructor or destructor into one name."""
    return set(output_of("c++filt", given="\n".join(names)).splitlines())


def dynamic_symbols(which):
    lines = output_of("nm", "--dynamic", "--without-symbol-versions", which, LIBRARY).splitlines()
    return {line.split()[-1] for line in lines if " A " not in line}


class PublicHeaders:
    """The declarations that redozuzo.hpp makes."""

    def __init__(self):
        builtin_headers = output_of("clang", "-print-resource-dir").strip() + "/include"
        unit = Index.create().parse(str(INCLUDE / "redozuzo" / "redozuzo.hpp"),
                                    ["-x", "c++", "-std=c++20", f"-I{INCLUDE}", f"-isystem{builtin_headers}"])
        assert not [str(each) for each in unit.diagnostics if each.severity >= Diagnostic.Error]
        self.files = {Path(each.include.name) for each in unit.get_includes()}
        self.declared, self.inline, self.classes, self.templates = set(), set(), set(), set()
        self.visit(unit.cursor, "")

    def visit(self, scope, prefix):
        for cursor in scope.get_children():
            if not cursor.location.file or INCLUDE not in Path(cursor.location.file.name).parents:
                continue
            name = prefix + cursor.spelling
            if cursor.kind == CursorKind.CLASS_TEMPLATE:
                self.templates.add(name)
            elif cursor.kind in SCOPES:
                if cursor.kind in CLASSES and cursor.is_definition():
                    self.classes.add(name)
                self.visit(cursor, name + "::" if cursor.spelling else prefix)
            elif cursor.kind in FUNCTIONS or cursor.kind == CursorKind.VAR_DECL:
                self.declared.add(cursor.mangled_name)
                if self.needs_no_symbol(cursor):
                    self.inline.add(cursor.mangled_name)

    @staticmethod
    def needs_no_symbol(cursor):
        words = [token.spelling for token in cursor.get_tokens()]
        return (cursor.get_definition() is not None or cursor.is_pure_virtual_method() or cursor.is_default_method()
                or cursor.availability.name == "NOT_AVAILABLE" or "constexpr" in words)

    def explain(self, symbol):
        """Whether a symbol that is not declared by name belongs to a declared class or template all the same."""
        owner = re.sub(r"^(vtable|typeinfo|typeinfo name) for ", "", symbol)
        implicit = re.fullmatch(r"(.*::)?(\w+)::~?\2\(.*\)", owner)
        return (owner in self.classes or owner.split("<")[0] in self.templates
                or bool(implicit) and (implicit[1] or "") + implicit[2] in self.classes)


class Exports(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.headers = PublicHeaders()
        cls.exported = demangled(dynamic_symbols("--defined-only"))

    def test_one_header_gathers_all_others(self):
        self.assertEqual({path.name for path in set(INCLUDE.rglob("*.h*")) - self.headers.files}, {"redozuzo.hpp"})

    def test_everything_declared_is_exported(self):
        needed = demangled(self.headers.declared - self.headers.inline)
        self.assertIn("PellPacketExchange", needed)
        self.assertEqual(needed - self.exported, set())

    def test_nothing_else_is_exported(self):
        undeclared = self.exported - demangled(self.headers.declared)
        self.assertEqual({symbol for symbol in undeclared if not self.headers.explain(symbol)}, set())


class Binary(unittest.TestCase):
    def test_has_its_soname_and_needs_only_its_dependencies(self):
        dynamic = output_of("readelf", "--dynamic", LIBRARY)
        self.assertIn("soname: [libredozuzo.so.3]", dynamic)
        allowed = r"(ld-linux.*|lib(c|m|gcc_s|stdc\+\+|ssl|crypto|tss2-(sys|tctildr|rc)))\.so\.\d+"
        needed = re.findall(r"Shared library: \[(.*)\]", dynamic)
        self.assertEqual([name for name in needed if not re.fullmatch(allowed, name)], [])

    def test_is_hardened(self):
        imports = dynamic_symbols("--undefined-only")
        self.assertIn("__stack_chk_fail", imports)
        self.assertIn("__vsnprintf_chk", imports)
        self.assertIn("BIND_NOW", output_of("readelf", "--dynamic", LIBRARY))
        segments = output_of("readelf", "--segments", "--wide", LIBRARY)
        self.assertIn("GNU_RELRO", segments)
        self.assertRegex(segments, r"GNU_STACK.* RW ")

    def test_starts_no_thread(self):
        starters = re.compile(r"pthread_create|thrd_create|_M_start_thread")
        self.assertEqual([name for name in dynamic_symbols("--undefined-only") if starters.search(name)], [])


class Readme(unittest.TestCase):
    def test_its_programs_are_those_of_the_examples(self):
        programs = re.findall(r"^```(?:c|cpp)\n(.*?)^```", (SOURCE / "README.md").read_text(), re.M | re.S)
        examples = [path.read_text() for path in (SOURCE / "examples").glob("*.c*")]
        self.assertTrue(programs)
        self.assertEqual([text for text in programs if not any(text in example for example in examples)], [])


@unittest.skipIf(Path("/vmfs/devices/char/vmkdriver").exists(), "this host may have the driver")
class WithoutDriver(unittest.TestCase):
    def test_a_scripting_tool_is_told_that_there_is_no_device(self):
        library = ctypes.CDLL(LIBRARY)
        library.rest_immediate.restype = ctypes.c_void_p
        channel = ctypes.c_void_p()
        response = ctypes.create_string_buffer(library.get_max_buffer_size())
        text = b"GET /redfish/v1 HTTP/1.1\r\n\r\n"

        library.PellInitialize(None)
        self.assertEqual(library.initiate_credentials(b"admin", b"secret"), 0)
        self.assertEqual(library.PellCreate(ctypes.byref(channel)), 0)
        request = library.rest_immediate(len(text), b"reply", b"volatile")
        ctypes.memmove(request + library.size_of_restImmediateRequest(), text, len(text))
        self.assertEqual(library.PellPacketExchange(channel, ctypes.c_void_p(request), response, len(response)), 19)
        self.assertEqual(library.PellClose(channel), 0)
        library.PellTerminate()
        self.assertEqual(ctypes.c_char_p.in_dll(library, "HOSTAPP_NAME").value, b"ZarnRest")


if __name__ == "__main__":
    unittest.main()
