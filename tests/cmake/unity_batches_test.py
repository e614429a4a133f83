#!/usr/bin/env python3
"""The layers' unity batching: files that would meet in one overload set or see
another file's using-directive are kept in different batches."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import unity_batches  # noqa: E402


class UnityBatches(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def source(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w") as out:
            out.write(text)
        return path

    def batch_numbers(self, *texts, batch_size=8):
        """The batch of each of the source files written from texts, in their order."""
        paths = [self.source(f"f{i}.cpp", text) for i, text in enumerate(texts)]
        placed = unity_batches.groups(batch_size, paths, self.folder.name)
        return [placed[path] for path in paths]

    def test_what_a_file_declares_at_namespace_scope(self):
        scope = unity_batches.FileScope(self.source("a.cpp", """
#include <cstdint>
namespace {
constexpr int32_t kLimit = 4;  // a helper(int) in a comment is no name
constexpr int kBig = 1'000'000;  // a digit separator opens no character literal
enum Colour { kRed, kGreen = 2, kBlue };
struct Point { int x; };
struct Reader : ImageReader { int y; };
const char* kText = "clamp(1)";
int32_t clamp(int32_t v, int32_t limit = kLimit) { int local = v; return local < limit ? local : limit; }
}  // namespace
namespace game::map {
void map_step(float dt);
}
void Point_print(const Point& p) { printf("%d", p.x); }
"""))
        self.assertEqual(scope.names, {"::kLimit", "::kBig", "::Colour", "::kRed", "::kGreen", "::kBlue", "::Point", "::Reader", "::kText",
                                       "::clamp", "game::map::map_step", "::Point_print"})
        self.assertEqual(scope.leaks, [])

    def test_one_name_in_two_namespaces_is_two_names(self):
        gx, gfx = self.batch_numbers("namespace platform::gx {\nnamespace {\nconst int kLog = 1;\n}\n}\n",
                                     "namespace platform::gfx {\nnamespace {\nconst int kLog = 2;\n}\n}\n")
        self.assertEqual(gx, gfx)

    def test_a_name_of_a_header_that_only_one_file_includes_keeps_the_other_apart(self):
        self.source("story.h", "#pragma once\nconstexpr int kStoryCount = 3;\n")
        includer, local, alike = self.batch_numbers(
            '#include "story.h"\nint stories() { return kStoryCount; }\n',
            "namespace {\nconstexpr int kStoryCount = 4;\n}\n",
            '#include "story.h"\nint more_stories() { return kStoryCount + 1; }\n')
        self.assertNotEqual(includer, local)
        self.assertEqual(includer, alike)

    def test_a_file_that_hides_a_header_name_in_its_anonymous_namespace_keeps_the_header_users_apart(self):
        # Beside another includer, the hidden copy would make the includer's use ambiguous.
        self.source("pad.h", "#pragma once\nconstexpr int kPressed = 1;\n")
        hider, user = self.batch_numbers(
            '#include "pad.h"\nnamespace {\nconstexpr int kPressed = 1;\n}\n',
            '#include "pad.h"\nint pressed() { return kPressed; }\n')
        self.assertNotEqual(hider, user)

    def test_overloads_of_one_name_never_share_a_batch(self):
        first, other, second = self.batch_numbers("namespace {\nint helper(int v) { return v; }\n}\n",
                                                  "namespace {\nvoid unrelated() {}\n}\n",
                                                  "namespace {\nfloat helper(float v) { return v; }\n}\n")
        self.assertEqual(first, other)
        self.assertNotEqual(first, second)

    def test_a_batch_holds_at_most_its_size(self):
        numbers = self.batch_numbers(*[f"void f{i}() {{}}\n" for i in range(5)], batch_size=2)
        self.assertEqual(sorted(numbers), [0, 0, 1, 1, 2])

    def test_a_using_directive_reaches_only_files_that_make_it_too(self):
        leaky, plain, alike = self.batch_numbers("using namespace platform::gx;\nvoid a() {}\n", "void b() {}\n",
                                                 "using namespace platform::gx;\nvoid c() {}\n")
        self.assertNotEqual(leaky, plain)
        self.assertEqual(leaky, alike)

    def test_a_macro_left_defined_ends_its_batch(self):
        first, macro, tidy = self.batch_numbers("void a() {}\n", "#define SIDE 2\nvoid b() {}\n",
                                                "#define LOCAL 1\n#undef LOCAL\nvoid c() {}\n")
        self.assertEqual(first, macro)
        self.assertNotEqual(macro, tidy)

    def test_the_check_finds_a_clash_in_a_batch_the_build_compiles(self):
        build = os.path.join(self.folder.name, "build")
        unity = os.path.join(build, "talvor_port.dir", "Unity")
        os.makedirs(unity)
        first = self.source("a.cpp", "namespace {\nint helper(int v) { return v; }\n}\n")
        second = self.source("b.cpp", "namespace {\nfloat helper(float v) { return v; }\n}\n")

        def batch(name, members):
            with open(os.path.join(unity, name), "w") as out:
                out.write("/* generated by CMake */\n" + "".join(f'\n#include "{path}"\n' for path in members))

        batch("unity_1_cxx.cxx", [first, second])
        batch("unity_2_cxx.cxx", [first])
        with open(os.path.join(build, "build.ninja"), "w") as rules:
            rules.write(f"build x.o: CXX_COMPILER {os.path.join(unity, 'unity_1_cxx.cxx')}\n")
        self.assertEqual(unity_batches.check(build, ["talvor_port"], self.folder.name), 1)
        # A batch of an earlier configuration that the build no longer compiles does not count.
        with open(os.path.join(build, "build.ninja"), "w") as rules:
            rules.write(f"build x.o: CXX_COMPILER {os.path.join(unity, 'unity_2_cxx.cxx')}\n")
        self.assertEqual(unity_batches.check(build, ["talvor_port"], self.folder.name), 0)

if __name__ == "__main__":
    unittest.main()
