#!/usr/bin/env python3
"""Fails when code outside src/strategy/program/ reads a token's payload by character position.

Usage: check_token_reads.py <project root>

Payload layouts live in the codecs of src/strategy/program/ (payload_codec.h and its family
files); every other folder decodes a token and reads the struct. A read by position is a call of
token_field or token_payload (or a local field(token, ...) over one), or mid, left, right,
sliced, first, last, chopped, at or [] on a name that holds a token (token, tokens[...],
first_token, ...). A file listed in STILL_READING may still read that way while its readers move;
a listed file that no longer does must leave the list, so it only shrinks.
"""

import re
import sys
from pathlib import Path

# Readers not yet moved onto the codecs: none are left.
STILL_READING = set()

CALL = re.compile(r"\b(token_field|token_payload)\s*\(|\bfield\s*\(\s*\w*token\b")
TOKEN_NAME = r"(?:\b\w*token\w*\b(?:\s*\[[^\]]*\])?(?:\.tokens\s*\[[^\]]*\])?|\btokens\s*\[[^\]]*\])"
POSITION = re.compile(TOKEN_NAME + r"\s*(?:\.|->)\s*(mid|left|right|sliced|first|last|chopped|at)\s*\(")
INDEX = re.compile(r"\b\w*token\b\s*\[\s*\d+\s*\]")
VIEW = re.compile(r"QStringView\s*\(\s*" + TOKEN_NAME + r"\s*\)\s*\.\s*(mid|left|right|sliced|first|last|chopped|at)\s*\(")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx"}


def reads_by_position(text):
    """The lines of a file's code that read a token by position."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        code = line.split("//", 1)[0]
        if CALL.search(code) or POSITION.search(code) or INDEX.search(code) or VIEW.search(code):
            found.append((number, line.strip()))
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = root / "src"
    program = src / "strategy" / "program"
    failures = []
    reading = set()
    for file in sorted(src.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or file.is_relative_to(program):
            continue
        name = file.relative_to(root).as_posix()
        hits = reads_by_position(file.read_text(encoding="utf-8"))
        if hits:
            reading.add(name)
        if hits and name not in STILL_READING:
            for number, line in hits:
                failures.append(f"{name}:{number}: reads a token by position; decode it: {line}")
    for name in sorted(STILL_READING - reading):
        failures.append(f"{name}: reads no token by position any more; take it off STILL_READING")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
