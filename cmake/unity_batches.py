#!/usr/bin/env python3
"""Keeps the layer libraries' unity batches free of file-scope name clashes.

In a unity batch the files of a library are compiled as one: a helper that two
files both define at namespace scope (in an anonymous namespace or not), or
that one file defines and a header of the other declares, becomes one overload
set, and a call in one file may quietly pick the other's. So two files share a
batch only when every namespace-scope name they both have comes from the same
headers (under a using-directive, names of all namespaces count as one), and a
file whose declarations leak into the files after it (a using-directive or a
macro it does not undefine) is followed only by files that make the same
using-directives, and by none after a macro.

  unity_batches.py groups BATCH_SIZE SOURCE...
      prints "GROUP SOURCE" for each source (in the library's order)
  unity_batches.py check BUILD_DIR TARGET...
      reads the TARGETs' unity files CMake wrote under BUILD_DIR and fails when a batch
      holds two files that share a name, or a file whose declarations leak
"""
import os
import re
import sys

# Words before "(" or "=" at namespace scope that name no entity of the file.
NOT_NAMES = set("""
if for while switch return sizeof alignof decltype static_assert catch throw new delete
operator noexcept requires typeid alignas defined __attribute__ asm __asm__
static_cast reinterpret_cast const_cast dynamic_cast template typename using namespace
void float double char int bool short long unsigned signed auto const volatile
nullptr true false this
""".split())
IDENTIFIER = re.compile(r"[A-Za-z_]\w*$")


# What strip_comments_and_literals() looks at, in the order it tries them: a
# comment, a raw string (after its R), a word or number that it keeps as it is (so
# the ' of a digit separator, 1'000'000, opens no character), a string or a character.
LEXEME = re.compile(r"""//[^\n]*|/\*.*?(?:\*/|\Z)|(?<=R)"([^(]*)\(.*?(?:\)\1"|\Z)|[A-Za-z_]\w*|\d[\w.']*|"""
                    r""""(?:\\.|[^"\\])*(?:"|\Z)|'(?:\\.|[^'\\])*(?:'|\Z)""", re.S)


def emptied(match):
    lexeme = match.group(0)
    if lexeme.startswith("//") or lexeme.startswith("/*"):
        return ""
    return lexeme[0] * 2 if lexeme[0] in "\"'" else lexeme


def strip_comments_and_literals(text):
    """The source with comments removed and every string or character literal emptied."""
    return LEXEME.sub(emptied, text)


class FileScope:
    """What a source file declares at namespace scope (each name with its
    namespace), the project headers it includes, and what of it leaks."""

    def __init__(self, path):
        self.names = set()
        self.hidden = set()  # the names it declares in an anonymous namespace
        self._anonymous = False
        self.leaks = []
        self.includes = []
        code_lines = []
        defined, undefined = set(), set()
        with open(path, errors="replace") as source:
            text = source.read()
        self.includes = re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M)
        for line in strip_comments_and_literals(text).split("\n"):
            directive = line.strip()
            if directive.startswith("#"):
                match = re.match(r"#\s*(define|undef)\s+(\w+)", directive)
                if match:
                    (defined if match.group(1) == "define" else undefined).add(match.group(2))
                code_lines.append("")
            else:
                code_lines.append(line)
        self.leaks += ["#define " + name for name in sorted(defined - undefined)
                       if not path.endswith(".h")]
        code = "\n".join(code_lines)
        # Under any using-directive, even a function's own, names of other namespaces meet.
        self.crosses_namespaces = re.search(r"\busing\s+namespace\b", code) is not None
        self._scan(re.findall(r"\"\"|''|\d[\w.']*|[A-Za-z_]\w*|::|->|\S", code))

    def _add(self, tokens, k, namespace):
        name, before = tokens[k], tokens[k - 1] if k > 0 else ""
        if IDENTIFIER.match(name) and name not in NOT_NAMES and not name.isupper() and \
                not name.endswith("_t") and before not in ("namespace", "::", ".", "->", "operator"):
            self.names.add(namespace + "::" + name)
            if self._anonymous:
                self.hidden.add(namespace + "::" + name)

    def _scan(self, tokens):
        # One entry per open brace: the namespace it opens (its name, "" for an
        # anonymous namespace or a linkage block, and whether it is anonymous),
        # "enum" for an unscoped enumeration's list, None for anything else.
        braces = []
        opening = None  # what the next "{" opens, when a keyword announced it
        parentheses = 0  # a parameter list's names are not the file's
        depth = -1  # how many braces were open when the two below were worked out
        class_head = False  # between "struct Name :" and the body
        for k, token in enumerate(tokens):
            if depth != len(braces):  # a brace opened or closed since the last token
                depth = len(braces)
                namespace_braces = all(isinstance(kind, tuple) for kind in braces)
                namespace = "::".join(kind[0] for kind in braces if isinstance(kind, tuple) and kind[0])
                self._anonymous = any(isinstance(kind, tuple) and kind[1] for kind in braces)
            at_namespace_scope = parentheses == 0 and namespace_braces
            if token == "namespace":
                j, parts = k + 1, []
                while j < len(tokens) and (IDENTIFIER.match(tokens[j]) or tokens[j] == "::"):
                    parts.append(tokens[j])
                    j += 1
                opening = ("".join(parts), not parts)
            elif token == "extern" and k + 1 < len(tokens) and tokens[k + 1] == '""':
                opening = ("", False)
            elif token == "enum" and at_namespace_scope:
                scoped = k + 1 < len(tokens) and tokens[k + 1] in ("class", "struct")
                opening = None if scoped else "enum"
                name_at = k + 2 if scoped else k + 1
                if name_at + 1 < len(tokens) and tokens[name_at + 1] != ";":
                    self._add(tokens, name_at, namespace)
            elif token in ("struct", "class", "union") and at_namespace_scope and k + 2 < len(tokens):
                if tokens[k + 2] != ";":  # a forward declaration names nothing new
                    self._add(tokens, k + 1, namespace)
                # The base class before its body is no name of the file's.
                class_head = tokens[k + 2] in (":", "final")
            elif token == "{":
                if at_namespace_scope and opening is None and k > 0 and not class_head:
                    self._add(tokens, k - 1, namespace)  # a variable's braced initialiser
                braces.append(opening)
                opening = None
                class_head = False
            elif token == "}":
                if braces and braces[-1] == "enum" and k > 0:
                    self._add(tokens, k - 1, namespace)
                if braces:
                    braces.pop()
            elif token == ";":
                opening = None
                if at_namespace_scope and k > 1 and tokens[k - 2] not in ("struct", "class", "union", "enum"):
                    self._add(tokens, k - 1, namespace)
            elif token in ("(", "=", "[") and at_namespace_scope and k > 0:
                self._add(tokens, k - 1, namespace)
            elif token in (",", "=") and braces and braces[-1] == "enum" and k > 0:
                self._add(tokens, k - 1, namespace)
            if token == "(":
                parentheses += 1
            elif token == ")":
                parentheses = max(parentheses - 1, 0)
            # A using-directive or using-declaration reaches every later file of the
            # batch (the anonymous namespace, too, is one for the whole batch).
            if token == "using" and at_namespace_scope and k + 2 < len(tokens) and tokens[k + 2] != "=":
                end = tokens.index(";", k) if ";" in tokens[k:] else len(tokens)
                self.leaks.append(" ".join(tokens[k:end]).replace(" :: ", "::"))


class Names:
    """Every namespace-scope name a source file brings into a batch, with where it
    is declared: the project headers that declare it, else the file itself. Two
    files may share a name only when the same headers declare it for both."""

    def __init__(self, root):
        self.root = root
        self.scopes = {}
        self.headers = {}

    def scope(self, path):
        if path not in self.scopes:
            self.scopes[path] = FileScope(path)
        return self.scopes[path]

    def header_closure(self, path):
        if path not in self.headers:
            self.headers[path] = set()  # a cycle of includes ends here
            found = set()
            for include in self.scope(path).includes:
                for folder in (self.root, os.path.join(self.root, "port", "core", "include"), os.path.dirname(path)):
                    candidate = os.path.join(folder, include)
                    if os.path.isfile(candidate):
                        candidate = os.path.normpath(candidate)
                        found.add(candidate)
                        found |= self.header_closure(candidate)
                        break
            self.headers[path] = found
        return self.headers[path]

    def of(self, path):
        declared_by = {}
        for header in self.header_closure(path):
            for name in self.scope(header).names:
                declared_by.setdefault(name, set()).add(header)
        names = {name: frozenset(headers) for name, headers in declared_by.items()}
        for name in self.scope(path).names:
            names.setdefault(name, frozenset([path]))
        # A copy in the file's anonymous namespace of a name its headers declare
        # is the file's own: beside the headers' users it makes their uses ambiguous.
        for name in self.scope(path).hidden:
            names[name] = frozenset([path])
        return names


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def clashes(names, others, across_namespaces=False):
    """The names that two sets declare from different places. Across a
    using-directive a name meets its namesakes of every namespace."""
    if across_namespaces:
        names, others = by_last_part(names), by_last_part(others)
    return sorted(name for name in names.keys() & others.keys() if names[name] != others[name])


def contested(name_sets):
    """Each set kept to the names that could clash: those whose last part some set
    has from another place or namespace. The rest (most of what the headers
    declare) meet only themselves, so leaving them out changes no answer of
    clashes() and spares comparing them for every pair of files."""
    places = {}
    for names in name_sets:
        for name, where in names.items():
            places.setdefault(name.rsplit("::", 1)[1], set()).add((name, where))
    open_to_clash = {part for part, found in places.items() if len(found) > 1}
    return [{name: where for name, where in names.items() if name.rsplit("::", 1)[1] in open_to_clash}
            for names in name_sets]


def by_last_part(names):
    merged = {}
    for name, where in names.items():
        merged.setdefault(name.rsplit("::", 1)[1], set()).add((name, where))
    return {name: frozenset(places) for name, places in merged.items()}


class Batch:
    def __init__(self):
        self.members = []
        self.names = {}
        self.leaks = set()  # what the files so far let into the files after them
        self.crosses_namespaces = False
        self.closed = False

    def takes(self, names, scope, batch_size):
        leaks = scope.leaks
        # A later file is safe from a using-directive that it makes itself.
        across = self.crosses_namespaces or scope.crosses_namespaces
        return not self.closed and len(self.members) < batch_size and \
            not clashes(names, self.names, across) and self.leaks <= set(leaks)


def groups(batch_size, sources, root=ROOT):
    """Each source's unity group, in the library's order: files of a group share no
    name, and what a file lets into the files after it they let in themselves, or
    it ends its group."""
    known = Names(root)
    batches = []
    placed = {}
    for path, names in zip(sources, contested([known.of(path) for path in sources])):
        scope = known.scope(path)
        leaks = scope.leaks
        fits = [batch for batch in batches if batch.takes(names, scope, batch_size)]
        # The fullest batch that takes the file: fewer, fuller batches.
        batch = max(fits, key=lambda b: len(b.members)) if fits else None
        if batch is None:
            batch = Batch()
            batches.append(batch)
        batch.members.append(path)
        batch.names.update(names)
        batch.leaks |= set(leaks)
        batch.crosses_namespaces |= scope.crosses_namespaces
        placed[path] = batches.index(batch)
        # A macro reaches what follows whatever that declares: nothing may follow it.
        batch.closed = any(leak.startswith("#define") for leak in leaks)
    return placed


def check(build_dir, targets, root=ROOT):
    known = Names(root)
    failures = []
    # The batches the build compiles (a batch of an earlier configuration stays on disk).
    with open(os.path.join(build_dir, "build.ninja")) as rules:
        unity_files = set(re.findall(r"(\S+/Unity/unity_\S+\.(?:cxx|c))\b", rules.read()))
    batched = re.compile("/(" + "|".join(map(re.escape, targets)) + r")\.dir/Unity/")
    unity_files = sorted({os.path.normpath(os.path.join(build_dir, path)) for path in unity_files
                          if batched.search(path)})
    for unity in unity_files:
        with open(unity) as source:
            batch = re.findall(r'^#include "(.+)"$', source.read(), re.M)
        seen = {}
        for at, (path, names) in enumerate(zip(batch, contested([known.of(path) for path in batch]))):
            leaks = set(known.scope(path).leaks)
            for later in batch[at + 1:]:
                let_in = leaks - set(known.scope(later).leaks)
                if let_in:
                    failures.append(f"{unity}: {path} lets {', '.join(sorted(let_in))} into {later}")
            across = any(known.scope(member).crosses_namespaces for member in batch[:at + 1])
            for name in clashes(names, seen, across):
                failures.append(f"{unity}: {path} and an earlier file both declare '{name}'")
            seen.update(names)
    for failure in failures:
        print(failure)
    if failures:
        print("Re-run CMake (the batches are worked out when it configures) and build again.")
        return 1
    print(f"{len(unity_files)} unity files checked: no batch holds a clash")
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "groups":
        for path, number in groups(int(sys.argv[2]), sys.argv[3:]).items():
            print(number, path)
    elif len(sys.argv) >= 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3:]))
    else:
        sys.exit(__doc__)
