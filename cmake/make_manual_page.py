#!/usr/bin/env python3
"""Makes quelm-payroll's manual page: the hand-written page TEMPLATE with its COMMANDS section
made from the program's own help, so that the page says what the program takes.

usage: make_manual_page.py PROGRAM TEMPLATE VERSION OUTPUT
"""
import os
import re
import subprocess
import sys
import time


def troff(text):
    """Text as troff prints it: backslashes and dashes kept, no line read as a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def run(program, *arguments):
    done = subprocess.run([program, *arguments], capture_output=True, text=True, check=True)
    return done.stdout


def command_usages(help_text):
    """The usage lines under "commands:", continuation lines joined, and one usage an action:
    "company create ... | company show ..." is two."""
    usages = []
    listed = False
    for line in help_text.splitlines():
        if line == "commands:":
            listed = True
        elif listed and line.startswith("  ") and line.strip():
            if line.startswith("   ") and usages:
                usages[-1] += " " + line.strip()
            else:
                usages.append(line.strip())
    split = []
    for usage in usages:
        first = usage.split()[0]
        parts = usage.split(" | ")
        split.append(parts[0])
        for part in parts[1:]:
            if part.startswith(first + " ") and command_words(part) != command_words(split[-1]):
                split.append(part)
            else:
                split[-1] += " | " + part
    return split


def command_words(usage):
    """"settings set [--user U] ..." -> ["settings", "set"]; "pass FILE ..." -> ["pass"]."""
    words = usage.split()
    if len(words) > 1 and re.fullmatch(r"[a-z]+", words[1]):
        return words[:2]
    return words[:1]


def options(help_text):
    """(option, what it does) pairs of a command's "options:" list."""
    found = []
    listed = False
    for line in help_text.splitlines():
        if line == "options:":
            listed = True
        elif listed and line.startswith("  -"):
            parts = re.split(r"\s{2,}", line.strip(), maxsplit=1)
            found.append([parts[0], parts[1] if len(parts) > 1 else ""])
        elif listed and line.startswith("   ") and found:
            found[-1][1] = (found[-1][1] + " " + line.strip()).strip()
    return [(name, what) for name, what in found if name != "-h, --help"]


def commands_section(program):
    lines = []
    for usage in command_usages(run(program, "--help")):
        words = command_words(usage)
        lines += [".SS " + troff(" ".join(words)), ".B quelm-payroll", troff(usage)]
        for name, what in options(run(program, "help", *words)):
            lines += [".TP", ".B " + troff(name), troff(what)]
    return "\n".join(lines)


def main():
    program, template, version, output = sys.argv[1:5]
    # A page that is the same for the same sources, as packages are checked to be.
    stamp = int(os.environ.get("SOURCE_DATE_EPOCH", os.path.getmtime(template)))
    with open(template, encoding="utf-8") as file:
        page = file.read()
    page = (page.replace("@VERSION@", version)
                .replace("@DATE@", time.strftime("%B %Y", time.gmtime(stamp)))
                .replace("@COMMANDS@", commands_section(program)))
    with open(output, "w", encoding="utf-8") as file:
        file.write(page)


if __name__ == "__main__":
    main()
