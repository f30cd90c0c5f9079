#!/usr/bin/env python3
"""The grouping of a test folder's files into the files compiled as one: each case is two files'
text, and whether the grouping may put them in one group. Then the link's check must pass the
groups it made and fail the pair put together against its rule.

Usage: check_unity_groups.py UNITY_GROUPS_PY
"""
import sys
import tempfile

import file_pairs

CASES = [
    ("one helper name in both anonymous namespaces",
     "namespace {\nvoid writeFile(const QString& path) {}\n} // namespace\n",
     "namespace {\nQString writeFile(int n) { return {}; }\n} // namespace\n",
     False),
    ("one static function in both",
     "static QDateTime fixedNow() { return {}; }\n",
     "namespace {\nQDateTime fixedNow() { return {}; }\n} // namespace\n",
     False),
    ("one alias of one type in both",
     "namespace {\nusing Kind = NotchTab::Kind;\n} // namespace\n",
     "using Kind = NotchTab::Kind;\n",
     True),
    ("one alias name of two types",
     "using Desktop = DesktopShortcut::Desktop;\n",
     "using FrontApplication::Desktop;\n",
     False),
    ("a `using namespace` in one only",
     "using namespace SpoolFixture;\n",
     "namespace {\nint other() { return 1; }\n} // namespace\n",
     False),
    ("X11's headers in one only",
     "#include <X11/Xlib.h>\n",
     "#include <QString>\n",
     False),
    ("names of their own, and names inside functions and classes",
     "namespace {\nint first() { int shared = 1; return shared; }\n} // namespace\nclass TestA {\n    int shared;\n};\n",
     "namespace {\nint second() { int shared = 2; return shared; }\n} // namespace\nclass TestB {\n    int shared;\n};\n",
     True),
]


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    groups = file_pairs.load(sys.argv[1], "unity_groups")
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for what, first, second, together in CASES:
            paths = file_pairs.write(folder, first, second)
            placed = groups.group(8, paths)
            if (placed[0] == placed[1]) != together:
                failed += 1
                print(f"{what}: grouped {placed}, expected {'one group' if together else 'two'}")
            if groups.check([f"{p}={n}" for p, n in zip(paths, placed)]) != 0:
                failed += 1
                print(f"{what}: the link's check failed the groups the grouping made")
            if not together and groups.check([f"{p}=0" for p in paths]) == 0:
                failed += 1
                print(f"{what}: the link's check passed the two files put in one group")
    print(f"{len(CASES) - failed} of {len(CASES)} cases as expected" if not failed else f"{failed} failures")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
