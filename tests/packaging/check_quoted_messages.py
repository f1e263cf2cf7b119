#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every message the manual page or the README quotes is one the game prints. The game's
message texts are read from its sources: each fprintf to stderr, and each sound warning,
which goes out through the format in sound/Sound.h, by warn() or Warnings::print(). A
format's conversions, and any operand that is not a string literal, stand for "..."; a
quoted() operand for "\"...\"".
The manual quotes a whole message as a ".B brelmoor: ..." line, in which "..." stands for
any text, and the beginning of one as ".BR \"brelmoor: ...\"". The README quotes a whole
message in backticks, `brelmoor: ...`, where "..." or "…" stands for any text and a
quote may wrap over lines; an option the game answers as `brelmoor --NAME`, which its
--help text must list; what --version prints as `brelmoor VERSION`; and a line of the
high-score list, `3 2/4 and 11 out of 14 -- NAME`, as race/CounterTexts.cpp writes it.
    check_quoted_messages.py MANUAL.6.in|README.md SOURCE_DIR"""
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
            if path.name == "Sound.h":
                warning_format = text
            else:
                texts.add(text)
    if warning_format is None:
        sys.exit("FAIL: no warning format in sound/Sound.h")
    for source in sources.values():
        for m in re.finditer(r"\b(?:warn|Warnings::print)\s*\(", source):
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


def help_options(root):
    """The options the --help text lists, each on a line of its own: "  --help     print ..."."""
    source = (root / "app" / "CommandLine.cpp").read_text()
    m = re.search(rf"\bhelpText\s*=\s*((?:{LITERAL}\s*)+);", source)
    if not m:
        sys.exit("FAIL: no --help text in app/CommandLine.cpp")
    text = "".join(decode(s) for s in re.findall(LITERAL, m.group(1)))
    return set(re.findall(r"^ +(--[a-z-]+) ", text, re.MULTILINE))


def version_text(root):
    m = re.search(r"\bproject\([^)]*\bVERSION\s+(\S+)", (root / "CMakeLists.txt").read_text())
    if not m:
        sys.exit("FAIL: no project version in CMakeLists.txt")
    return "brelmoor " + m.group(1)


def check_messages(document, quoted_messages, texts):
    """Each whole message `document` quotes is one the game prints."""
    failures = 0
    if not quoted_messages:
        print(f"FAIL: {document} quotes no whole message")
        failures += 1
    for quoted in quoted_messages:
        if not matches(texts, quoted):
            print(f"FAIL: {document} quotes a message the game does not print: {quoted}")
            failures += 1
        else:
            print("quoted and printed:", quoted)
    return failures


def result_line_form(root):
    """The high-score list's line, as race/CounterTexts.cpp sums it up."""
    source = (root / "race" / "CounterTexts.cpp").read_text()
    m = re.search(r"\bFormatResultLine\([^)]*\)\s*{\s*return\s+(.*?);\s*}", source, re.DOTALL)
    if not m:
        sys.exit("FAIL: no FormatResultLine in race/CounterTexts.cpp")
    return render(m.group(1))


def check_manual(manual, texts):
    whole, beginnings = [], []
    for line in manual.read_text().splitlines():
        line = line.replace("\\-", "-")
        if line.startswith(".B brelmoor: "):
            whole.append(line[3:])
        m = re.match(r'\.BR "(brelmoor: [^"]*)"', line)
        if m:
            beginnings.append(m.group(1))
    failures = check_messages("the manual page", whole, texts)
    for beginning in beginnings:
        if not any(t.startswith(beginning) for t in texts):
            print(f"FAIL: no message of the game begins as the manual page says: {beginning}")
            failures += 1
        else:
            print("begins a printed message:", beginning)
    return failures


def check_readme(readme, texts, root):
    # Backticks inside a fenced block are the block's own, not quotes.
    prose = re.sub(r"^```.*?^```", "", readme.read_text(), flags=re.MULTILINE | re.DOTALL)
    quotes = [re.sub(r"\s*\n\s*", " ", q).strip().replace("…", "...")
              for q in re.findall(r"`([^`]+)`", prose)]
    options, version, result = help_options(root), version_text(root), result_line_form(root)
    failures = check_messages("the README", [q for q in quotes if q.startswith("brelmoor: ")],
                              texts)
    for quoted in quotes:
        option = re.fullmatch(r"(?:/\S+/)?brelmoor (--\S+)", quoted)
        if option and option.group(1) not in options:
            print(f"FAIL: the README names an option that --help does not list: {quoted}")
            failures += 1
        elif option:
            print("an option --help lists:", quoted)
        if re.fullmatch(r"brelmoor \d\S*", quoted):
            if quoted != version:
                print(f"FAIL: the README quotes a version the game does not print: {quoted}"
                      f" (it prints {version})")
                failures += 1
            else:
                print("what --version prints:", quoted)
        # A result line ends in its player's name.
        if re.fullmatch(r"\d.* -- .+", quoted):
            if not re.fullmatch(pattern(result), quoted):
                print(f"FAIL: the README quotes a result line the game does not write: {quoted}"
                      f" (it writes {result})")
                failures += 1
            else:
                print("a result line as the game writes it:", quoted)
    return failures


def main():
    document, root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    texts = program_texts(root)
    print("the program's message texts:")
    for text in sorted(texts):
        print("   ", text)
    if document.suffix == ".md":
        failures = check_readme(document, texts, root)
    else:
        failures = check_manual(document, texts)
    # The check itself: a line the game never prints is caught.
    if matches(texts, "brelmoor: sound: cannot open an audio device at all"):
        print("FAIL: the check takes a made-up message for one of the game's")
        failures += 1
    sys.exit(1 if failures else 0)


main()
