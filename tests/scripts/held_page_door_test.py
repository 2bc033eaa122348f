#!/usr/bin/env python3
"""held_page_door_test.py [--source ROOT] [--list]: an act asked in a box goes to the page the
box opened on, which it gets from HeldPage (deskora/model/held_page.h).

A box, a popup, a name entry or a file dialog runs main-loop passes, under which a program
change, a cue or a page key may recall another page. Every function of deskora/ that asks a
question and reads the current page after it (Sel_GetPage(), Page(), CurrentPage(),
CurrentPageName(), PageShown()) is listed here with the reason that read is not an act on the
page asked about; any other fails. So do the popups' close routines and their OK answers. A
box that only tells a refusal (the branch ends after it) asks nothing. With --list, prints the
sites found."""
import argparse
import os
import re
import sys

# The boxes: questions, entries, dialogs, popups, and the routines that ask one of them first.
BOX = re.compile(
    r"\b(MsgBox_\w+|Popup_Enter\w*|FileDialog_Run|Operator_(?:Ok|OkCancel|SaveAll|ListOkCancel|List|Tell|"
    r"EnterText|EnterFileName|EnterPassword)|confirm_\w+|Popup_Open|Popup_ButtonRow|Group_Choose|Page_AskNewName|"
    r"Page_AskName|Files_AskNewShowName|PageFile_AskSave\w*|ProcLib_StorePreset|Patch_ToggleStripBus|"
    r"ShowModal\w*)\s*\(")
READ = re.compile(r"(?<![\w.>:])(Sel_GetPage|CurrentPage|Page|CurrentPageName|PageShown|ProcLib_SelectedSource)\s*\(\s*\)")
STORE = re.compile(r"\b(ProcLib_StoreInto|ProcLib_AddPreset|ProcLib_OverwritePreset|ProcLib_Recall)\s*\(")
STORE_ARGUMENTS = {"ProcLib_StoreInto": 4, "ProcLib_AddPreset": 3, "ProcLib_OverwritePreset": 4, "ProcLib_Recall": 3}
HEAD = re.compile(r"([\w:~]+)\s*\(([^;{}()]|\([^;{}()]*\))*\)\s*(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?\{")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return", "sizeof"}

# Reads of the current page after a box that are no act on the page asked about.
ALLOWED = {
    ("deskora/model/page_buffers.cpp", "PageBuf_DeletePage"):
        "the page removed is held by its identity; the read tells whether it is the one on stage",
    ("deskora/model/page_nav.cpp", "Page_LoadAgain"):
        "the page loaded is held by its identity; the read tells whether it is the one on stage",
    ("deskora/screens/file_screens.cpp", "EditScreen_Run"):
        "the list selects the current page of a show loaded meanwhile (what it shows)",
    ("deskora/screens/console_builder.cpp", "BuilderScreen_Leave"):
        "no page is recalled while the builder stands",
    ("deskora/screens/grid_screens.cpp", "RelaxScreen_Leave"):
        "the relax masks are the show's: the page on stage is recalled again through them",
}


def blank(text):
    """Comments, texts and characters become blanks: only code is matched."""
    text = re.sub(r"//[^\n]*", lambda m: " " * len(m.group()), text)
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group()), text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', lambda m: '"' + " " * (len(m.group()) - 2) + '"', text)
    return re.sub(r"'(?:\\.|[^'\\\n])'", "' '", text)


def functions(src):
    pos, found = 0, []
    while True:
        m = HEAD.search(src, pos)
        if not m:
            return found
        if m.group(1) in NOT_FUNCTIONS:
            pos = m.end()
            continue
        start = end = m.end() - 1
        depth = 0
        while end < len(src):
            depth += {"{": 1, "}": -1}.get(src[end], 0)
            if depth == 0:
                break
            end += 1
        found.append((m.group(1), src[start:end + 1]))
        pos = end + 1


def call_end(body, at):
    depth = 0
    while at < len(body):
        depth += {"(": 1, ")": -1}.get(body[at], 0)
        if depth == 0:
            return at + 1
        at += 1
    return at


def tells_a_refusal(rest):
    """The box is a statement of its own (no answer is read) and its branch ends after it: a
    return before its block closes."""
    if not re.match(r"\s*;", rest):
        return False
    depth = 0
    for m in re.finditer(r"[{}]|\breturn\b", rest):
        if m.group() == "{":
            depth += 1
        elif m.group() == "}":
            if depth == 0:
                return False
            depth -= 1
        elif depth == 0:
            return True
    return False


def first_question(body):
    for b in BOX.finditer(body):
        statement = re.split(r"[;{}]", body[:b.start()])[-1].strip()
        if statement not in ("", "else") or not tells_a_refusal(body[call_end(body, b.end() - 1):]):
            return b
    return None


def arguments(body, at):
    """The number of arguments of the call whose "(" is at `at`."""
    depth, count, empty = 0, 1, True
    for c in body[at:call_end(body, at)]:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 1:
            count += 1
        elif not c.isspace() and depth >= 1:
            empty = False
    return 0 if empty else count


def reads_of(after):
    """The current page read directly, or through a routine's default: the library's store and
    recall take the selected channel of the current page unless handed their channel."""
    found = {r.group(0) for r in READ.finditer(after)}
    for m in STORE.finditer(after):
        if arguments(after, m.end() - 1) < STORE_ARGUMENTS[m.group(1)]:
            found.add(m.group(1) + "(...)")
    return sorted(found)


def popup_closers(root):
    table = open(os.path.join(root, "deskora/screens/popups.cpp"), encoding="latin-1").read()
    return set(re.findall(r"\{\s*\w+\s*,\s*\w+\s*,\s*(\w+)\s*\}", table)) - {"nullptr"}


def sites(root):
    closers = popup_closers(root)
    for top, dirs, files in os.walk(os.path.join(root, "deskora")):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(".cpp"):
                continue
            path = os.path.join(top, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            for function, body in functions(blank(open(path, encoding="latin-1").read())):
                if function in closers:
                    after, box = body, "its popup's answer"
                else:
                    q = first_question(body)
                    if q is None:
                        continue
                    after, box = body[q.end():], q.group(1)
                reads = reads_of(after)
                if reads:
                    yield rel, function, box, reads


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.source)
    failures, seen = [], set()
    for rel, function, box, reads in sites(root):
        seen.add((rel, function))
        if args.list:
            print("%s: %s: after %s reads %s" % (rel, function, box, ", ".join(reads)))
        if (rel, function) not in ALLOWED:
            failures.append("%s: %s reads %s after %s: take the page from HeldPage when the box opens"
                            % (rel, function, ", ".join(reads), box))
    for site in sorted(set(ALLOWED) - seen):
        failures.append("%s: %s is listed as reading the current page after a box, and no longer does: "
                        "take it off the list" % site)
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
