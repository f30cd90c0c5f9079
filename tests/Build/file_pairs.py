"""What the checks of the test folders' tools share: the tool loaded from the path CTest gives, and
each case's two files written as a folder's test files."""
import importlib.util
import pathlib


def load(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def write(folder, first, second):
    """The two texts as tst_a.cpp and tst_b.cpp in the folder; their paths."""
    paths = []
    for name, text in (("tst_a.cpp", first), ("tst_b.cpp", second)):
        path = pathlib.Path(folder) / name
        path.write_text(text)
        paths.append(str(path))
    return paths
