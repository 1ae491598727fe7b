#!/usr/bin/env python3
"""The man pages and the bash completion against the programs' own help.

Every subcommand of tavimo-cli (nested ones too) is found by walking
`tavimo-cli ... --help`. Then:
- the completion offers exactly the subcommands and options the help lists,
  and exactly the values of each option with a fixed list ({a,b});
- the tavimo-cli man page has a section per subcommand that names exactly
  its options (-h/--help once, under the global options);
- the Tavimo and tavimo-sim man pages name exactly the options of their
  program's --help;
- each page's title line names the program's version;
- each page renders without a warning, with man and with groff, where they
  are installed (otherwise that step is said to be skipped).

Usage: cli_docs_check.py --cli TAVIMO_CLI --completion FILE --man-cli PAGE
       --version VERSION [--gui TAVIMO --man-gui PAGE] [--sim TAVIMO_SIM --man-sim PAGE]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

problems = []


def problem(text):
    problems.append(text)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kw)


def help_sections(cli, path):
    """The sections of `cli PATH --help`: name -> list of lines."""
    r = run([cli, *path, "--help"])
    if r.returncode != 0:
        problem(f"{' '.join(path) or 'tavimo-cli'} --help exited {r.returncode}: {r.stderr}")
    sections, current = {}, None
    for line in r.stdout.splitlines():
        if line and not line.startswith(" ") and line.endswith(":"):
            current = sections.setdefault(line[:-1], [])
        elif current is not None:
            current.append(line)
    return sections


def walk(cli):
    """Every subcommand path: {path: (options, values, subcommands)}.

    options: every spelling (-h, --help, --port, ...); values: option ->
    the set of its fixed list of values, where the help gives one."""
    tree = {}
    pending = [()]
    while pending:
        path = pending.pop()
        sections = help_sections(cli, path)
        options, values = set(), {}
        for line in sections.get("Options", []):
            m = re.match(r"^  (-\S+)(?:\s+(\S+))?", line)
            if not m:
                continue
            names = m.group(1).split(",")
            options.update(names)
            fixed = re.search(r":\{([^}]*)\}", m.group(2) or "")
            if fixed:
                for n in names:
                    values[n] = set(fixed.group(1).split(","))
        subs = set()
        for line in sections.get("Subcommands", []):
            m = re.match(r"^  (\S+)", line)
            if m:
                subs.add(m.group(1))
        tree[path] = (options, values, subs)
        pending.extend(path + (s,) for s in sorted(subs))
    return tree


def completions(script, words):
    """What the completion offers when the command line is `tavimo-cli
    WORDS...`, the last word being completed."""
    line = " ".join(["tavimo-cli", *words])
    program = (
        'source "$1"; shift\n'
        'COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}\n'
        "_tavimo_cli tavimo-cli \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        'printf "%s\\n" "${COMPREPLY[@]}"\n'
    )
    # In an empty folder, so that a file argument completes to nothing.
    empty = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"tavimo-docs-check-{os.getpid()}")
    os.makedirs(empty, exist_ok=True)
    r = run(["bash", "-c", program, "bash", os.path.abspath(script), "tavimo-cli", *words], cwd=empty)
    os.rmdir(empty)
    if r.returncode != 0:
        problem(f"completing '{line}': bash exited {r.returncode}: {r.stderr}")
    return set(w for w in r.stdout.splitlines() if w)


def check_completion(script, tree):
    for path, (options, values, subs) in tree.items():
        name = " ".join(path) or "(global)"
        got = completions(script, [*path, "-"])
        if got != options:
            problem(f"completion of '{name} -': missing {sorted(options - got)}, extra {sorted(got - options)}")
        if subs:
            got = completions(script, [*path, ""])
            if got != subs:
                problem(f"completion of '{name} ': missing {sorted(subs - got)}, extra {sorted(got - subs)}")
        for option, fixed in values.items():
            # A global option's value is asked for before any subcommand.
            got = completions(script, [*path, option, ""])
            if got != fixed:
                problem(f"completion of '{name} {option} ': missing {sorted(fixed - got)}, extra {sorted(got - fixed)}")
    # After the value of an option, the subcommands again.
    got = completions(script, ["--speed", "19200", ""])
    if got != tree[()][2]:
        problem(f"completion after '--speed 19200': {sorted(got)}")


def man_options(page):
    """The options a page names in its tagged paragraphs, per section:
    {section title: set of options}; .SS titles are subcommand paths."""
    sections, current, tag_next = {}, None, False
    for line in open(page, encoding="utf-8"):
        line = line.rstrip("\n")
        m = re.match(r'^\.S[HS]\s+"?([^"]*)"?$', line)
        if m:
            current = sections.setdefault(m.group(1), set())
            tag_next = False
            continue
        if line.startswith(".TP"):
            tag_next = True
            continue
        if tag_next and current is not None:
            text = line.replace("\\-", "-")
            text = re.sub(r"\\f[BIRP]", "", text)
            text = re.sub(r"^\.B\s+", "", text)
            for o in re.findall(r"(?<![\w-])(--?[a-z][a-z0-9-]*)", text):
                current.add(o)
        tag_next = False
    return sections


def check_cli_page(page, tree):
    sections = man_options(page)
    glob = sections.get("GLOBAL OPTIONS", set())
    want = tree[()][0]
    if glob != want:
        problem(f"{page} GLOBAL OPTIONS: missing {sorted(want - glob)}, extra {sorted(glob - want)}")
    for path, (options, _, subs) in tree.items():
        if not path or subs:
            continue  # the leaves carry the options; a group has only --help
        name = " ".join(path)
        if name not in sections:
            problem(f"{page}: no section for '{name}'")
            continue
        want = options - {"-h", "--help"}
        got = sections[name]
        if got != want:
            problem(f"{page} '{name}': missing {sorted(want - got)}, extra {sorted(got - want)}")
    leaves = {" ".join(p) for p, (_, _, s) in tree.items() if p and not s}
    for title in sections:
        if title.upper() != title and title not in leaves:
            problem(f"{page}: section '{title}' names no subcommand")


def check_options_page(page, program, env=None):
    """The page's OPTIONS name exactly the options of `program --help`
    (Qt's "-h, --help" and CLI11's "-h,--help" lists alike)."""
    r = run([program, "--help"], env=env)
    options = set()
    in_options = False
    for line in r.stdout.splitlines():
        if line == "Options:":
            in_options = True
        elif in_options and line.startswith("  -"):
            head = re.split(r"\s{2,}", line.strip())[0]
            options.update(o.split()[0] for o in re.split(r",\s*", head))
        elif in_options and line and not line.startswith(" "):
            in_options = False
    got = man_options(page).get("OPTIONS", set())
    if not options:
        problem(f"{program} --help listed no options: {r.stdout}{r.stderr}")
    if got != options:
        problem(f"{page} OPTIONS: missing {sorted(options - got)}, extra {sorted(got - options)}")


def check_version(page, version):
    with open(page, encoding="utf-8") as f:
        title = f.readline()
    if f'"Tavimo {version}"' not in title:
        problem(f"{page}: the title line does not name Tavimo {version}: {title.strip()}")


def check_renders(page):
    name = os.path.basename(page)
    if shutil.which("groff"):
        r = run(["groff", "-man", "-ww", "-z", page])
        if r.returncode != 0 or r.stderr:
            problem(f"groff warns on {name}: {r.stderr}")
    else:
        print(f"skipped: groff is not installed, {name} not rendered by groff")
    if shutil.which("man"):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="")
        r = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", page], env=env)
        if r.returncode != 0 or r.stderr:
            problem(f"man warns on {name}: {r.stderr}")
        elif "NAME" not in re.sub(r".\x08|\x1b\[[0-9;]*m", "", r.stdout):
            problem(f"man rendered no NAME section of {name}")
    else:
        print(f"skipped: man is not installed, {name} not rendered by man")


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--cli", required=True)
    a.add_argument("--completion", required=True)
    a.add_argument("--man-cli", required=True)
    a.add_argument("--gui")
    a.add_argument("--man-gui")
    a.add_argument("--sim")
    a.add_argument("--man-sim")
    a.add_argument("--version", required=True)
    args = a.parse_args()

    tree = walk(args.cli)
    if len(tree[()][2]) < 10:
        problem(f"tavimo-cli --help listed only {sorted(tree[()][2])}")
    check_completion(args.completion, tree)
    check_cli_page(args.man_cli, tree)
    check_version(args.man_cli, args.version)
    check_renders(args.man_cli)
    if args.man_gui:
        check_version(args.man_gui, args.version)
        check_renders(args.man_gui)
        if args.gui:
            check_options_page(args.man_gui, args.gui, dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if args.man_sim:
        check_version(args.man_sim, args.version)
        check_renders(args.man_sim)
        if args.sim:
            check_options_page(args.man_sim, args.sim)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} problem(s)")
        return 1
    print(f"{len(tree)} command paths: the completion and the man pages match the help")
    return 0


if __name__ == "__main__":
    sys.exit(main())
