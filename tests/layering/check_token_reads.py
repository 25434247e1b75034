#!/usr/bin/env python3
"""Fails when code outside src/strategy/program/ reads a token's payload by position.

Usage: check_token_reads.py <project root>

Payload layouts live in the codecs of src/strategy/program/ (payload_codec.h and its family
files); every other folder decodes a token and reads the struct. A read by position is a call of
token_field or token_payload (or a local field(token, ...) over one), or mid, left, right,
sliced, first, last, chopped, at or [] on a name that holds a token (token, tokens[...],
first_token, ...).

The "/" lists are read through their code's struct (payload_lists.h) and the small grammars
inside them through payload_items.h, so no other folder takes a list apart or reads an argument
by its place: the untyped list and its splitters, an argument read by its number (arg(3), the
runtime's arg_list[2]), a "/" list split by hand, and a picked item's "&" or a free text's
"U@U" read or written by hand are refused; so is the ROC year offset outside src/common.
"""

import re
import sys
from pathlib import Path

CALL = re.compile(r"\b(token_field|token_payload)\s*\(|\bfield\s*\(\s*\w*token\b")
TOKEN_NAME = r"(?:\b\w*token\w*\b(?:\s*\[[^\]]*\])?(?:\.tokens\s*\[[^\]]*\])?|\btokens\s*\[[^\]]*\])"
POSITION = re.compile(TOKEN_NAME + r"\s*(?:\.|->)\s*(mid|left|right|sliced|first|last|chopped|at)\s*\(")
INDEX = re.compile(r"\b\w*token\b\s*\[\s*\d+\s*\]")
VIEW = re.compile(r"QStringView\s*\(\s*" + TOKEN_NAME + r"\s*\)\s*\.\s*(mid|left|right|sliced|first|last|chopped|at)\s*\(")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx"}

# Reads of a "/" list's arguments by their place, and the small grammars decoded by hand.
LIST_READS = [
    (re.compile(r"(?<!PayloadFamily::)\b(SlashArgs|decode_slash_args|slash_args_window|each_slash_piece|slash_list|slash_text|"
                r"slash_pieces|statement_arguments|statement_token|list_pieces)\b"),
     "the untyped \"/\" list; decode the code's list struct (payload_lists.h)"),
    (re.compile(r"(?<![\w.>:])arg\s*\(\s*\d"), "an argument read by its number; read the list struct's member"),
    (re.compile(r"\barg_list\s*\["), "the argument list read by place; use the list struct (list_of_store, store_entry)"),
    (re.compile(r"\.split\s*\(\s*(u8?'/'|u8?\"/\"|'/'|\"/\"|QLatin1Char\s*\(\s*'/'|QChar\s*\(\s*u?'/'|"
                r"(payload::)?kListSeparator)"),
     "a \"/\" list split by hand; decode the code's list struct"),
    (re.compile(r"(startsWith|endsWith)\s*\(\s*(u8?|QStringLiteral\s*\(|QLatin1String\s*\()?[\"']&|"
                r"QStringLiteral\s*\(\s*\"&\"\s*\)\s*\+"),
     "a picked item read or written by hand; use decode_picked_item / encode_picked_item"),
    (re.compile(r"\"U@U\""), "a free row text's mark by hand; use decode_row_text / encode_free_row_text"),
]
ROC_OFFSET = re.compile(r"\b1911\b")


def reads_by_position(text):
    """The lines of a file's code that read a token by position."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        code = line.split("//", 1)[0]
        if CALL.search(code) or POSITION.search(code) or INDEX.search(code) or VIEW.search(code):
            found.append((number, line.strip()))
    return found


def list_reads(text, roc_allowed):
    """The lines of a file's code that read a "/" list's arguments by place or a grammar by hand."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        code = line.split("//", 1)[0]
        if code.lstrip().startswith("#include"):
            continue
        for pattern, what in LIST_READS:
            if pattern.search(code):
                found.append((number, what, line.strip()))
        if not roc_allowed and ROC_OFFSET.search(code):
            found.append((number, "the ROC year offset by hand; use src/common/roc_date.h", line.strip()))
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = root / "src"
    program = src / "strategy" / "program"
    common = src / "common"
    failures = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or file.is_relative_to(program):
            continue
        name = file.relative_to(root).as_posix()
        for number, line in reads_by_position(file.read_text(encoding="utf-8")):
            failures.append(f"{name}:{number}: reads a token by position; decode it: {line}")
        for number, what, line in list_reads(file.read_text(encoding="utf-8"), file.is_relative_to(common)):
            failures.append(f"{name}:{number}: {what}: {line}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
