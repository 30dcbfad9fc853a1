#!/usr/bin/python3
"""The layers of src/, checked against what each folder's README says.

Every folder of src/ names in its README.md, in the sentence that begins
"Depends on" (up to its full stop), the folders (or single headers, such as link/Crc8.h) its files
may include. A file may include its own folder's headers and anything that
is not a folder of src/ (system and third-party headers). A folder below
another is a folder of its own: naming link does not allow link/ports.
No two folders name each other, directly or through others: the folders
form layers. The top README's "Source layout" names every folder as
src/<folder>. Files directly in src/ (main.cpp, the start of kestrav-gui)
stand over every folder and are not checked.

Prints one line per fault (file, line, include) and exits 1 when there is
any; exits 0 when the tree keeps its layers.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# A folder or header as a README writes it: "link", "link/ports", "files/",
# "link/Crc8.h". Not the tail of a longer path ("src/gui" names no "gui").
NAME = re.compile(r"(?<![\w/.-])([a-z][a-z0-9_]*(?:/[A-Za-z0-9_]+)*(?:\.h(?:pp)?)?)")
LAYOUT_HEADING = "## Source layout"


def source_folders(src):
    """Every folder below src/ that holds sources, as "link/ports"."""
    folders = set()
    for f in src.rglob("*"):
        if f.suffix in SOURCE_SUFFIXES and f.is_file() and f.parent != src:
            folders.add(f.parent.relative_to(src).as_posix())
    return folders


def first_sentence(text):
    """Up to the first full stop outside parentheses: the list itself, not
    the prose after it (which may mention folders reached through hooks)."""
    depth = 0
    for i, c in enumerate(text):
        depth += {"(": 1, ")": -1}.get(c, 0)
        if c == "." and depth == 0 and (i + 1 == len(text) or text[i + 1].isspace()):
            return text[:i]
    return text


def depends_sentence(readme):
    """The sentence that begins "Depends", which may run over several
    lines, or None."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    for i, line in enumerate(lines):
        if line.startswith("Depends"):
            paragraph = []
            for rest in lines[i:]:
                if not rest.strip():
                    break
                paragraph.append(rest)
            return first_sentence(" ".join(paragraph))
    return None


def allowed_names(src, text):
    """The folders and single headers a "Depends on" sentence names."""
    folders, headers = set(), set()
    for name in NAME.findall(text):
        if (src / name).is_dir():
            folders.add(name)
        elif (src / name).is_file():
            headers.add(name)
    return folders, headers


def include_faults(src, folder, folders, headers):
    faults = []
    for f in sorted((src / folder).iterdir()):
        if f.suffix not in SOURCE_SUFFIXES or not f.is_file():
            continue
        for number, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            include = match.group(1)
            target = include.rsplit("/", 1)[0] if "/" in include else folder
            if not (src / target).is_dir() or target == folder:
                continue  # not a folder of src/ (third-party), or its own
            if target in folders or include in headers:
                continue
            faults.append(f"{f.relative_to(src.parent)}:{number}: #include \"{include}\": "
                          f"{target} is not in src/{folder}/README.md's \"Depends on:\"")
    return faults


def loop_faults(depends):
    """A loop among the folders the READMEs name: no order of layers has it."""
    faults, done = [], set()

    def visit(folder, path):
        if folder in path:
            loop = path[path.index(folder):] + [folder]
            faults.append("src/ layers loop: " + " -> ".join(loop))
            return
        if folder in done:
            return
        for lower in sorted(depends.get(folder, ())):
            visit(lower, path + [folder])
        done.add(folder)

    for folder in sorted(depends):
        visit(folder, [])
    return faults


def layout_faults(root, folders):
    readme = root / "README.md"
    text = readme.read_text(encoding="utf-8")
    start = text.find(LAYOUT_HEADING)
    if start < 0:
        return [f"README.md: no \"{LAYOUT_HEADING}\" section"]
    section = text[start + len(LAYOUT_HEADING):]
    following = re.search(r"^## ", section, re.MULTILINE)
    if following:
        section = section[:following.start()]
    listed = set(re.findall(r"(?<![\w/])src/([a-z0-9_/]+[a-z0-9_])", section))
    return [f"README.md: \"{LAYOUT_HEADING}\" does not list src/{f}" for f in sorted(folders - listed)]


def check(root):
    root = Path(root)
    src = root / "src"
    faults = []
    folders = source_folders(src)
    depends = {}
    for folder in sorted(folders):
        readme = src / folder / "README.md"
        if not readme.is_file():
            faults.append(f"src/{folder}: no README.md")
            continue
        sentence = depends_sentence(readme)
        if sentence is None:
            faults.append(f"src/{folder}/README.md: no \"Depends on:\" line")
            continue
        allowed_folders, allowed_headers = allowed_names(src, sentence)
        depends[folder] = (allowed_folders | {h.rsplit("/", 1)[0] for h in allowed_headers}) - {folder}
        faults += include_faults(src, folder, allowed_folders, allowed_headers)
    faults += loop_faults(depends)
    faults += layout_faults(root, folders)
    return faults


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[2]
    faults = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
