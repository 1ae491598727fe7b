#!/usr/bin/env python3
"""The example configuration the package installs is one serve accepts:
`tavimo-cli serve --check --config line1.conf.example` exits 0.

Exit 77 (skipped) while tavimo-cli has no serve subcommand.

Usage: example_check.py TAVIMO_CLI EXAMPLE
"""
import re
import subprocess
import sys

SKIPPED = 77


def main():
    cli, example = sys.argv[1], sys.argv[2]
    listed = subprocess.run([cli, "--help"], capture_output=True, text=True, timeout=60).stdout
    if not re.search(r"^  serve\s", listed, re.M):
        print(f"skipped: {cli} --help lists no serve subcommand")
        return SKIPPED
    r = subprocess.run([cli, "serve", "--check", "--config", example], capture_output=True, text=True, timeout=60)
    print(r.stdout + r.stderr)
    if r.returncode != 0:
        print(f"serve --check exited {r.returncode} on {example}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
