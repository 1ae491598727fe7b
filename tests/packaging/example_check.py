#!/usr/bin/env python3
"""The example configuration the package installs is one serve accepts:
`tavimo-cli serve --check --config line1.conf.example` exits 0, as it is
and with every commented-out section and key (";[SPC]", ";SUBGROUP=5")
taken in, so that the examples it shows are readable values too.

Usage: example_check.py TAVIMO_CLI EXAMPLE
"""
import os
import re
import subprocess
import sys
import tempfile


def check(cli, path):
    r = subprocess.run([cli, "serve", "--check", "--config", path], capture_output=True, text=True, timeout=60)
    print(r.stdout + r.stderr)
    if r.returncode != 0:
        print(f"serve --check exited {r.returncode} on {path}")
        return False
    return True


def main():
    cli, example = sys.argv[1], sys.argv[2]
    with open(example, encoding="utf-8") as f:
        text = f.read()
    every = re.sub(r"^;(?=\[[A-Z_]+\]$|[A-Z0-9_]+=)", "", text, flags=re.M)
    if every == text:
        print(f"{example} has no commented-out key")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        full = os.path.join(tmp, "every-key.conf")
        with open(full, "w", encoding="utf-8") as f:
            f.write(every)
        ok = check(cli, example) and check(cli, full)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
