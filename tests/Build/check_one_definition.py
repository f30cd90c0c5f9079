#!/usr/bin/env python3
"""The check that two test files of one executable don't define one name: each case is two
files' text, and the names the check must report for them (none where the files may share an
executable).

Usage: check_one_definition.py ONE_DEFINITION_PY
"""
import sys
import tempfile

import file_pairs

CASES = [
    ("the same test class",
     "class TestA : public QObject {\n    Q_OBJECT\n};\n",
     "class TestA : public QObject {\n    Q_OBJECT\n    void other();\n};\n",
     {"TestA"}),
    ("a fake of one name, with a base and a final",
     "struct Fake final : public Source {\n    int a = 1;\n};\n",
     "struct Fake : Source {\n    double b;\n};\n",
     {"Fake"}),
    ("one inline helper, and one template",
     "inline QString home() { return a(); }\ntemplate <typename T>\nT first(const QList<T>& l) { return l.first(); }\n",
     "inline QString home() { return b(); }\ntemplate <typename T>\nT first(const QList<T>& l) { return l.last(); }\n",
     {"home()", "first(const QList<T>& l)"}),
    ("classes in one named namespace",
     "namespace Fixture {\nclass Server {\n};\n}\n",
     "namespace Fixture {\nclass Server {\n    int port;\n};\n} // namespace Fixture\n",
     {"Fixture::Server"}),
    ("helpers in anonymous namespaces, static functions, overloads and variables",
     "namespace {\nstruct Row {\n};\ninline int f() { return 1; }\n} // namespace\n"
     "static int g() { return 1; }\ninline int h(int) { return 1; }\nconst QString name = x();\n",
     "namespace {\nstruct Row {\n    int b;\n};\ninline int f() { return 2; }\n}\n"
     "static int g() { return 2; }\ninline int h(double) { return 2; }\nconst QString name = y();\n",
     set()),
    ("names inside a class, a function or a literal",
     "class TestA {\n    struct Local {\n    };\n    void t() { struct Step {\n        }; }\n};\n"
     "const char* text = \"struct Quoted { };\";\n// class Commented {\n",
     "class TestB {\n    struct Local {\n        int x;\n    };\n    void t() { struct Step {\n        }; }\n};\n"
     "const char* text = R\"(struct Quoted { int y; };)\";\n/* class Commented { */\n",
     set()),
    ("declarations, and the forward ones",
     "class Later;\nstruct Done;\n", "class Later;\nstruct Done;\n", set()),
]


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    check = file_pairs.load(sys.argv[1], "one_definition")
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for what, first, second, expected in CASES:
            paths = file_pairs.write(folder, first, second)
            found = check.definitions(paths[0]) & check.definitions(paths[1])
            status = check.main(paths)
            if found != expected or status != (1 if expected else 0):
                print(f"{what}: reported {sorted(found)} (exit {status}), expected {sorted(expected)}")
                failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
