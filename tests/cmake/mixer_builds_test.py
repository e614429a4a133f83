"""The mixer's plain array pass must run on a processor without AVX2: its object
holds no VEX-encoded instruction (no AVX or AVX2 mnemonic, no ymm or zmm register),
while the AVX2 build's object does, which shows that the check reads real code.

Usage: mixer_builds_test.py OBJDUMP OBJECT..."""
import os
import re
import subprocess
import sys

# objdump's mnemonic column: "  1f:\tvmovups %ymm0,(%rax)". Base x86-64 code as a
# compiler emits it has no mnemonic that starts with 'v'.
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$")


def vector_extension_lines(objdump, path):
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], check=True, capture_output=True,
                             text=True).stdout
    found = []
    for line in listing.splitlines():
        match = INSTRUCTION.match(line)
        if match is None:
            continue
        mnemonic, operands = match.groups()
        if mnemonic.startswith("v") or "%ymm" in operands or "%zmm" in operands:
            found.append(line.strip())
    return found


def main():
    # CMake hands the library's objects over as one ;-separated list.
    objdump, objects = sys.argv[1], [path for arg in sys.argv[2:] for path in arg.split(";") if path]
    by_build = {}
    for path in objects:
        name = os.path.basename(path)
        for build in ("plain", "avx2"):
            if name.startswith("ax_frame_arrays_%s." % build):
                by_build[build] = path
    failed = False
    for build in ("plain", "avx2"):
        if build not in by_build:
            print("the %s build of the mixer's array pass is not among the platform library's objects" % build)
            failed = True
    if failed:
        return 1
    plain = vector_extension_lines(objdump, by_build["plain"])
    if plain:
        print("the plain build of the mixer's array pass holds %d AVX instructions, first: %s" % (len(plain), plain[0]))
        failed = True
    if not vector_extension_lines(objdump, by_build["avx2"]):
        print("the AVX2 build of the mixer's array pass holds no AVX instruction: the check reads the wrong code")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
