#!/usr/bin/env python3
"""Lists the names that two test files of one executable both define at namespace scope.

A class, or an inline, constexpr or template function, defined outside an anonymous namespace is
one definition to the linker however many files define it: when two files of one executable
define one name differently, the linker keeps either and the other file runs the wrong code,
with no error. This reads the files' text (comments and literals dropped) and exits non-zero,
naming file and name, on any such name defined in more than one file.
"""
import re
import sys
from collections import defaultdict

LITERAL = re.compile(r'R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)
CLASS = re.compile(r'(?:^|[\s>])(?:class|struct|union)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::(?!:)[^{]*)?$')
FUNCTION = re.compile(r'(~?\w+|operator\s*\S+)\s*\(([^{]*?)\)[^()=]*$')


def blank(match):
    text = match.group(0)
    return '""' if text.startswith(('"', 'R"')) else ("''" if text.startswith("'") else ' ' * (text.count('\n') > 0))


def definitions(path):
    text = LITERAL.sub(blank, open(path, encoding='utf-8').read())
    text = re.sub(r'^\s*#.*?(?<!\\)$', ' ', text, flags=re.M | re.S)
    names = set()
    scopes = []  # per open brace: the named namespace, '' for an anonymous one, None for any other
    start = 0
    for match in re.finditer(r'[{};]', text):
        statement = ' '.join(text[start:match.start()].split())
        start = match.end()
        if match.group(0) == ';':
            continue
        if match.group(0) == '}':
            if scopes:
                scopes.pop()
            continue
        at_namespace = all(scope for scope in scopes)
        named = re.fullmatch(r'(?:inline\s+)?namespace\s*([\w:]*)', statement)
        if named:
            scopes.append(named.group(1))
            continue
        if re.fullmatch(r'extern\s*""', statement):
            scopes.append('extern')
            continue
        scopes.append(None)
        if not at_namespace:
            continue
        prefix = '::'.join(scope for scope in scopes[:-1] if scope != 'extern')
        prefix = prefix + '::' if prefix else ''
        found = CLASS.search(statement)
        if found and '(' not in statement:
            names.add(prefix + found.group(1))
            continue
        if '=' in statement.split('(')[0] or re.match(r'(?:static|extern)\b', statement):
            continue
        if re.match(r'(?:template\b|.*\b(?:inline|constexpr|consteval)\b)', statement):
            found = FUNCTION.search(statement)
            if found and '::' not in statement.split('(')[0].split()[-1]:
                names.add(prefix + found.group(1) + '(' + ' '.join(found.group(2).split()) + ')')
    return names


def main(paths):
    where = defaultdict(list)
    for path in paths:
        for name in definitions(path):
            where[name].append(path)
    repeats = {name: files for name, files in where.items() if len(files) > 1}
    for name, files in sorted(repeats.items()):
        print(f'{name} is defined in {", ".join(files)}: give each its own name, or put it in an anonymous namespace')
    return 1 if repeats else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
