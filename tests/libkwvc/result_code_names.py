#!/usr/bin/env python3
"""Fails when libkwvc's sources write a result code as a bare number.

    result_code_names.py <libkwvc dir> [--fix]
    result_code_names.py <libkwvc dir> --self-test

A result code is any value of a KWVAPORA_E* constant of the public header (or
of an internal code of src/kwvc_error.h). A number only counts as a result
code where the code reads it as one, so sizes, ports, indices, bit shifts and
timeouts that happen to share a value are never reported:

- a library code (701 and up) anywhere outside comments and strings: none of
  them doubles as a size or a port in this library;
- a system-style code (1 to 130)
  * returned by a function that returns a result code (an `int`/`int32_t`
    function that is not a callback of http-parser or OpenSSL and not one of
    the few listed below that return a count, an index or a match kind),
  * assigned to or compared with a result variable or field (`rc`, `err`,
    `error`, `result`, `ret`, or a name ending in `_rc`, `_error`, `_result`),
  * passed where a function of libkwvc/src declares a result parameter
    (`int rc`, `int32_t result`, `int default_code` ...).

--fix writes the name in place of the number (review the diff).
--self-test runs the rules over the table of cases below.
"""
import pathlib
import re
import sys

# int functions whose small return values are not result codes.
NOT_RESULT_FUNCTIONS = {
    'reason_index',         # a bit index
    'ssl_hostname_match',   # a match kind
    'base64_value',         # a sextet
    'parse_buffer',         # 1 when a reply is complete
    'parser_context_no_keep_alive',
    'connection_state_number',  # what the X-Connection-State header says
}
# Files another change is rewriting; their numbers get names when it lands
# (run with --fix, then drop the file from this list).
PENDING = set()
# Callbacks whose return values belong to the calling library.
FOREIGN_CALLBACK_PARAMS = re.compile(r'\bhttp_parser\s*\*|\bX509_STORE_CTX\s*\*|\bSSL\s*\*|\bSSL_SESSION\s*\*')
RESULT_NAME = r'(?:rc|err|error|result|ret|code|status|\w+_rc|\w+_error|\w+_result)'
RESULT_PARAM = re.compile(r'\b(?:int|int32_t|uint32_t)\s+(' + RESULT_NAME + r'|code|default_code)\s*(?:=.*)?$')
SMALL_LIMIT = 700


def load_codes(root):
    codes = {}
    header = (root / 'include' / 'kwvapora.h').read_text()
    for name, value in re.findall(r'#define\s+(KWVAPORA_E\w+)\s+(\d+)', header):
        if name != 'KWVAPORA_EX509_V_BASE':
            codes.setdefault(int(value), name)
    internal = (root / 'src' / 'kwvc_error.h').read_text()
    for name, value in re.findall(r'constexpr\s+int\s+(KWVC_E\w+)\s*=\s*(\d+)\s*;', internal):
        codes.setdefault(int(value), name)
    return codes


def blank_comments_and_strings(text):
    """The text with comments, strings, character literals and preprocessor
    lines replaced by spaces (newlines kept, so offsets and lines stay)."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == '#':
            j = i
            while j < n and (text[j] != '\n' or text[j - 1] == '\\'):
                j += 1
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
            continue
        if c == '\n':
            at_line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            if c == '\'' and i > 0 and text[i - 1].isalnum():  # digit separator
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            j += 1
            out.append(c + ' ' * (j - i - 2) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


LITERAL = re.compile(r'(?<![\w.\'])(\d+)(?![\w.])')


def top_level_operands(expr, start):
    """(offset, value) of the integer literals of an expression that stand on
    their own: the whole expression or a branch of ?:, not a call argument, an
    index or an operand of arithmetic."""
    found = []
    depth = 0
    for m in re.finditer(r'[()\[\]{}]|\d+', expr):
        tok = m.group(0)
        if tok in '([{':
            depth += 1
            continue
        if tok in ')]}':
            depth -= 1
            if depth < 0:
                break
            continue
        if depth:
            continue
        if m.start() and (expr[m.start() - 1].isalnum() or expr[m.start() - 1] in '_.'):
            continue
        if m.end() < len(expr) and (expr[m.end()].isalnum() or expr[m.end()] in '_.'):
            continue
        before = expr[:m.start()].rstrip()
        after = expr[m.end():].lstrip()
        if before and (before[-1] not in '?:=' or before.endswith(('==', '!=', '<=', '>='))):
            continue
        if after and after[0] not in '?:;),' and not after.startswith(('&&', '||')):
            continue
        if after.startswith(('::',)):
            continue
        found.append((start + m.start(), int(tok)))
    return found


def statement_end(text, pos):
    depth = 0
    for i in range(pos, len(text)):
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth < 0:
                return i
        elif (c == ';' or c == ',') and depth == 0:
            return i
    return len(text)


def block_end(text, open_brace):
    depth = 0
    for i in range(open_brace, len(text)):
        if text[i] == '{':
            depth += 1
        elif text[i] == '}':
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def functions(text):
    """(name, signature, body start, body end) of every function definition."""
    result = []
    for m in re.finditer(r'([\w:~<>*&\s]+?)\b(\w+)\s*\(([^;{}]*?)\)\s*(?:const\s*)?(?:noexcept\s*)?\{', text):
        name = m.group(2)
        if name in ('if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof'):
            continue
        depth = 0
        for i in range(m.end() - 1, len(text)):
            if text[i] == '{':
                depth += 1
            elif text[i] == '}':
                depth -= 1
                if depth == 0:
                    result.append((name, m.group(1).strip(), m.group(3), m.end(), i))
                    break
    return result


def result_parameters(texts):
    """{function name: positions of its result parameters} over all files."""
    params = {}
    for text in texts:
        for m in re.finditer(r'\b(\w+)\s*\(([^()]*)\)\s*[;{]', text):
            for index, param in enumerate(m.group(2).split(',')):
                if RESULT_PARAM.search(param.strip()):
                    params.setdefault(m.group(1), set()).add(index)
    return params


def call_arguments(text, open_paren):
    """[(offset, text)] of the arguments of the call whose '(' is at open_paren."""
    args, depth, start = [], 0, open_paren + 1
    for i in range(open_paren, len(text)):
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append((start, text[start:i]))
                return args
        elif c == ',' and depth == 1:
            args.append((start, text[start:i]))
            start = i + 1
    return args


def result_constants(texts):
    """Names of int constants that the code reads as result codes: compared
    with, assigned to or returned as a result."""
    names = set()
    for text in texts:
        for m in re.finditer(r'(?<![\w])(?:\w+(?:->|\.))*' + RESULT_NAME + r'\s*(?:==|!=|=)\s*([A-Z][A-Z0-9_]*)\b', text):
            names.add(m.group(1))
        for m in re.finditer(r'\b([A-Z][A-Z0-9_]*)\s*(?:==|!=)\s*(?:\w+(?:->|\.))*' + RESULT_NAME + r'\b', text):
            names.add(m.group(1))
        for m in re.finditer(r'\breturn\s+([A-Z][A-Z0-9_]*)\s*;', text):
            names.add(m.group(1))
    return names


def findings(path, text, codes, params, constants=frozenset()):
    found = set()
    enums = [(m.start(), m.end()) for m in re.finditer(r'\benum\b[^{;]*\{[^}]*\}', text)]
    # the definitions of the internal codes themselves
    enums += [(m.start(), m.end()) for m in re.finditer(r'\bconstexpr\s+int\s+KWVC_E\w+\s*=\s*\d+\s*;', text)]
    for m in LITERAL.finditer(text):
        value = int(m.group(1))
        in_enum = any(a <= m.start() < b for a, b in enums)  # message numbers, kinds
        if value >= SMALL_LIMIT and value in codes and not in_enum:
            found.add((m.start(1), value))
    for name, returns, signature, start, end in functions(text):
        if name in NOT_RESULT_FUNCTIONS or FOREIGN_CALLBACK_PARAMS.search(signature):
            continue
        if not re.search(r"(?:^|\s)(?:int|int32_t)(?:\s+\w+::)?$", returns):
            continue
        body = text[start:end]
        for r in re.finditer(r'\breturn\b', body):
            stop = statement_end(body, r.end())
            for offset, value in top_level_operands(body[r.end():stop], start + r.end()):
                found.add((offset, value))
    for m in re.finditer(r'\b(?:constexpr|const)\s+(?:int|int32_t)\s+(?:E[A-Z0-9_]*|\w+_CODE|\w+_ERROR)\s*=\s*(\d+)\s*;', text):
        found.add((m.start(1), int(m.group(1))))
    # a constant of another name that the code uses as a result code
    for m in re.finditer(r'\b(?:constexpr|const)\s+(?:int|int32_t)\s+(\w+)\s*=\s*(\d+)\s*;', text):
        if m.group(1) in constants and not m.group(1).startswith('KWVC_E'):
            found.add((m.start(2), int(m.group(2))))
    for m in re.finditer(r'(?<![\w])(?:\w+(?:->|\.))*' + RESULT_NAME + r'\s*=(?!=)', text):
        stop = statement_end(text, m.end())
        found.update(top_level_operands(text[m.end():stop], m.end()))
    for m in re.finditer(r'(?<![\w])(?:\w+(?:->|\.))*' + RESULT_NAME + r'\s*(?:==|!=)\s*(\d+)\b(?![\w.(\[])', text):
        found.add((m.start(1), int(m.group(1))))
    for m in re.finditer(r'(?<![\w.])(\d+)\s*(?:==|!=)\s*(?:\w+(?:->|\.))*' + RESULT_NAME + r'\b(?![\w(\[])', text):
        found.add((m.start(1), int(m.group(1))))
    # `code` alone also names DNS and HTTP codes, whose tables switch over it.
    switch_name = RESULT_NAME.replace('code|', '')
    for m in re.finditer(r'\bswitch\s*\(\s*(?:\w+(?:->|\.))*' + switch_name + r'\s*\)\s*\{', text):
        body_end = block_end(text, m.end() - 1)
        for c in re.finditer(r'\bcase\s+(\d+)\s*:', text[m.end():body_end]):
            found.add((m.end() + c.start(1), int(c.group(1))))
    for m in re.finditer(r'\b(\w+)\s*\(', text):
        positions = params.get(m.group(1))
        if not positions:
            continue
        for index, (offset, arg) in enumerate(call_arguments(text, m.end() - 1)):
            if index in positions:
                found.update(top_level_operands(arg, offset))
    return sorted((o, v) for o, v in found if v in codes and v != 0)


# (source, the numbers that must be reported); every other number must not be.
SELF_TEST_CASES = [
    ('int f(int x) { if (x) return 22; return 0; }', [22]),
    ('int f(int x) { return x ? 0 : 12; }', [12]),
    ('int f(int x) { int rc = x ? 125 : g(x, 16); return rc; }', [125]),
    ('void f(job *j) { j->sync_result = 110; j->size = 110; }', [110]),
    ('void f(int rc) { if (rc == 125 || rc == 701) g(); }', [125, 701]),
    ('void finish(job *j, uint32_t phase, int code);\nvoid f(job *j) { finish(j, 2, 125); }', [125]),
    ('int f(int e) { return e ? map_system_error(e, 2) : 2; }\nint map_system_error(int e, int default_code);', [2, 2]),
    ('void f(int status) { switch (status) { case 0: a(); break; case 110: b(); break; } }', [110]),
    ('constexpr int ENOENT_CODE = 2;', [2]),
    ('constexpr int E407 = 20031;', [20031]),
    ('constexpr int KWVC_ENOOP = 20033;', []),
    ('constexpr int STEP_CONTINUE = 115;\nint f(int rc) { if (rc == STEP_CONTINUE) return 0; return rc; }', [115]),
    ('constexpr int STEP_AGAIN = 11;\nint f() { return STEP_AGAIN; }', [11]),
    ('constexpr int LOOP_DESCRIPTORS = 4;\nint f(int n) { return n * LOOP_DESCRIPTORS; }', []),
    # sizes, ports, indices, counts, foreign callbacks: never reported
    ('constexpr size_t HEADER = 12; char buf[22]; uint16_t port = 110;', []),
    ('int f(char *p) { memcpy(p, "ab", 2); return p[12] + 22; }', []),
    ('int reason_index(uint32_t r) { for (int b = 4; b >= 0; --b) if (r & (1u << b)) return b; return 4; }', []),
    ('int on_body(http_parser *p, const char *at, size_t n) { return 1; }', []),
    ('int verify(int ok, X509_STORE_CTX *ctx) { return 1; }', []),
    ('size_t f() { return 12; }', []),
    ('void f(int rc) { if (rc == 0 && kind == 2) g(); }', []),
    ('enum : uint32_t { MSG_REPLY = 1001, MSG_UP = 1002 };', []),
    ('int f() { return 0; } // returns 22 on error\nconst char *t = "rc = 22";', []),
    ('const char *f(int code) { switch (code) { case 1: return "format"; } return "?"; }', []),
]


def self_test(root):
    codes = load_codes(root)
    failed = 0
    for source, expected in SELF_TEST_CASES:
        blanked = blank_comments_and_strings(source)
        got = [value for _, value in findings(None, blanked, codes, result_parameters([blanked]),
                                              result_constants([blanked]))]
        if sorted(got) != sorted(expected):
            failed += 1
            print(f'self-test: {source!r}: reported {got}, expected {expected}')
    print(f'self-test: {len(SELF_TEST_CASES) - failed} of {len(SELF_TEST_CASES)} cases pass')
    return 1 if failed else 0


def main():
    root = pathlib.Path(sys.argv[1])
    if '--self-test' in sys.argv[2:]:
        return self_test(root)
    fix = '--fix' in sys.argv[2:]
    codes = load_codes(root)
    files = sorted(p for p in (root / 'src').rglob('*') if p.suffix in ('.cpp', '.h', '.c'))
    originals = {p: p.read_text() for p in files}
    blanked = {p: blank_comments_and_strings(t) for p, t in originals.items()}
    params = result_parameters(blanked.values())
    constants = result_constants(blanked.values())
    total = 0
    for path in files:
        if str(path.relative_to(root)) in PENDING:
            print(f'{path.relative_to(root)}: not checked yet (pending)')
            continue
        hits = findings(path, blanked[path], codes, params, constants)
        total += len(hits)
        text = originals[path]
        for offset, value in hits:
            line = text.count('\n', 0, offset) + 1
            print(f'{path.relative_to(root)}:{line}: result code {value} written as a number; '
                  f'write {codes[value]}')
        if fix and hits:
            for offset, value in reversed(hits):
                text = text[:offset] + codes[value] + text[offset + len(str(value)):]
            path.write_text(text)
    if total:
        print(f'{total} result code(s) written as numbers')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
