#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every message the manual page quotes is one the game prints. The game's message texts are
read from its sources: each fprintf to stderr, and each sound warning, which goes out
through the format in sound/Warnings.h. A format's conversions, and any operand that is not
a string literal, stand for "..."; a quoted() operand for "\"...\"". The manual quotes a
whole message as a ".B brelmoor: ..." line, in which "..." stands for any text, and the
beginning of one as ".BR \"brelmoor: ...\"".
    check_manual_messages.py MANUAL.6.in SOURCE_DIR"""
import pathlib
import re
import sys

LITERAL = r'"(?:[^"\\]|\\.)*"'


def decode(literal):
    return bytes(literal[1:-1], "utf-8").decode("unicode_escape")


def operands(expression):
    """The operands of a sum of strings, split at the + signs outside literals and brackets."""
    parts, depth, current, at = [], 0, "", 0
    while at < len(expression):
        m = re.match(LITERAL, expression[at:])
        if m:
            current += m.group(0)
            at += len(m.group(0))
            continue
        c = expression[at]
        depth += c in "([{"
        depth -= c in ")]}"
        if c == "+" and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += c
        at += 1
    return parts + [current.strip()]


def render(expression):
    text = ""
    for operand in operands(expression):
        if re.fullmatch(rf"(?:{LITERAL}\s*)+", operand):
            text += "".join(decode(m) for m in re.findall(LITERAL, operand))
        elif operand.startswith("quoted("):
            text += '"..."'
        else:
            text += "..."
    return re.sub(r"(\.\.\.)+", "...", text)


def call_arguments(source, start):
    """The text between the bracket at `start` and its partner."""
    depth, at = 0, start
    while True:
        m = re.match(LITERAL, source[at:])
        if m:
            at += len(m.group(0))
            continue
        depth += source[at] == "("
        depth -= source[at] == ")"
        at += 1
        if depth == 0:
            return source[start + 1:at - 1]


def formats(source):
    for m in re.finditer(r"\bfprintf\s*\(\s*stderr\s*,", source):
        rest = source[m.end():]
        literals = re.match(rf"\s*((?:{LITERAL}\s*)+)", rest)
        if literals:
            text = "".join(decode(s) for s in re.findall(LITERAL, literals.group(1)))
            yield re.sub(r"%(?:ll|l|z)?[sdu]", "...", text).rstrip("\n")


def program_texts(root):
    sources = {p: p.read_text() for d in ("app", "sound", "ui", "text")
               for p in sorted((root / d).glob("*.[ch]*"))}
    texts = set()
    warning_format = None
    for path, source in sources.items():
        for text in formats(source):
            if path.name == "Warnings.h":
                warning_format = text
            else:
                texts.add(text)
    if warning_format is None:
        sys.exit("FAIL: no warning format in sound/Warnings.h")
    for source in sources.values():
        for m in re.finditer(r"\bwarn\s*\(", source):
            argument = call_arguments(source, m.end() - 1)
            if re.search(LITERAL, argument):
                texts.add(re.sub(r"(\.\.\.)+", "...", warning_format.replace("...", render(argument), 1)))
    # A format that is all conversions (Qt's own lines passed on) prints no text of ours.
    return {t for t in texts if t.startswith("brelmoor: ")}


def pattern(text):
    return re.escape(text).replace(re.escape("..."), ".+")


def matches(texts, quoted):
    return any(re.fullmatch(pattern(quoted), t) or re.fullmatch(pattern(t), quoted)
               for t in texts)


def main():
    manual, root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    texts = program_texts(root)
    print("the program's message texts:")
    for text in sorted(texts):
        print("   ", text)
    whole, beginnings = [], []
    for line in manual.read_text().splitlines():
        line = line.replace("\\-", "-")
        if line.startswith(".B brelmoor: "):
            whole.append(line[3:])
        m = re.match(r'\.BR "(brelmoor: [^"]*)"', line)
        if m:
            beginnings.append(m.group(1))
    failures = 0
    if not whole:
        print("FAIL: the manual page quotes no whole message")
        failures += 1
    for quoted in whole:
        if not matches(texts, quoted):
            print(f"FAIL: the manual quotes a message the game does not print: {quoted}")
            failures += 1
        else:
            print("quoted and printed:", quoted)
    for beginning in beginnings:
        if not any(t.startswith(beginning) for t in texts):
            print(f"FAIL: no message of the game begins as the manual says: {beginning}")
            failures += 1
        else:
            print("begins a printed message:", beginning)
    # The check itself: a line the game never prints is caught.
    if matches(texts, "brelmoor: sound: cannot open an audio device at all"):
        print("FAIL: the check takes a made-up message for one of the game's")
        failures += 1
    sys.exit(1 if failures else 0)


main()
