#!/usr/bin/env python3
"""Fails when app/ writes a form the async layer's manual rules out.

    async_rules.py <app dir>
    async_rules.py <app dir> --self-test

The manual is the comment of app/shared/async/TaskHandle.h (with
ThreadPoolWork.h and DetachedTask.h). Reported, outside comments and strings:

- pool-work-in-co-await: `co_await runInThreadPool(...)`. g++ 12 may destroy
  the temporaries of a co_await expression twice, and the work (a lambda and
  its captures) is one of them: build the task into a named local first and
  await that.
- pause-in-co-await: `co_await cancellablePause(...)`, for the same reason:
  the token copy and the task are temporaries of the co_await expression.
  The named form (`auto pause = cancellablePause(token, d); co_await pause;`)
  is the one the manual shows.
- alive-flag: `shared_ptr<bool>`, `weak_ptr<bool>`, `make_shared<bool>`.
  Whether work is still wanted is asked one way: QPointer for a QObject,
  weak_from_this() for a shared service, TaskHandle::isLatest for the newest
  run (and a cancelled token for a run its owner cancels on the way out).
- zero-sleep: `co_await QCoro::sleepFor(0ms)` to begin after the caller has
  returned; that is what startDetached(..., DetachedStart::afterCallerReturns)
  says, the one way to write it.
- own-thread: `std::thread`, `std::jthread`, `QThread::create`, `std::async`
  outside app/platform. Work leaves the main thread through runInThreadPool,
  on the global pool or a pool of its own.
- directory-walk: `std::filesystem::directory_iterator` and
  `recursive_directory_iterator` outside app/platform. Every walk of the tree
  goes through platform::FileTreeWalker, which never follows a link.

ALLOWED lists the few places that keep a form on purpose, each with its
reason; an entry that no longer matches anything is reported too, so the list
shrinks as the code does.

--self-test runs the rules over the table of snippets below.
"""
import pathlib
import re
import sys

PLATFORM = 'platform/'

RULES = [
    # (name, pattern, applies outside app/platform only, what to write instead)
    ('pool-work-in-co-await', re.compile(r'\bco_await\s+(?:::\s*)?runInThreadPool\s*\('), False,
     'build the task into a named local (auto work = runInThreadPool(...);) and co_await that'),
    ('pause-in-co-await', re.compile(r'\bco_await\s+(?:::\s*)?cancellablePause\s*\('), False,
     'build the pause into a named local (auto pause = cancellablePause(token, d);) and co_await that'),
    ('alive-flag', re.compile(r'\b(?:shared_ptr|weak_ptr|make_shared)\s*<\s*(?:const\s+)?bool\s*>'), False,
     'use QPointer (a QObject), weak_from_this() (a shared service) or TaskHandle::isLatest (the newest run)'),
    ('zero-sleep',
     re.compile(r'\bco_await\s+QCoro\s*::\s*sleepFor\s*\(\s*(?:0\s*ms|std\s*::\s*chrono\s*::\s*milliseconds\s*\(\s*0\s*\))\s*\)'),
     False, 'start the task with startDetached(..., DetachedStart::afterCallerReturns)'),
    ('own-thread', re.compile(r'\bstd\s*::\s*(?:j?thread|async)\b(?!\s*::)|\bQThread\s*::\s*create\b'), True,
     'run the work through runInThreadPool'),
    ('directory-walk', re.compile(r'\b(?:recursive_)?directory_iterator\b'), True,
     'walk the tree with platform::FileTreeWalker'),
]

# (rule, path under app/): why this place keeps the form.
ALLOWED = {
    ('own-thread', 'cleanup/DuplicateFilesScanner.cpp'):
        'the duplicate scanner compares file contents on reading threads of its own (16 at most, '
        'for the descriptors they hold open): blocking reads kept apart from the shared pool',
}


def blank_comments_and_strings(text):
    """The text with comments, string and character literals replaced by
    spaces (newlines kept, so offsets and lines stay)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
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
        elif c == 'R' and text.startswith('"', i + 1) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            raw = re.match(r'R"([^()\\\s]{0,16})\(', text[i:])
            if not raw:
                out.append(c)
                i += 1
                continue
            end = text.find(')' + raw.group(1) + '"', i + raw.end())
            j = n if end < 0 else end + len(raw.group(1)) + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            if c == '\'' and i > 0 and text[i - 1].isalnum():  # digit separator
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def findings(relative_path, text):
    """[(line, rule name, advice)] of one file, its path relative to app/."""
    blanked = blank_comments_and_strings(text)
    in_platform = relative_path.startswith(PLATFORM)
    found = []
    for name, pattern, outside_platform_only, advice in RULES:
        if outside_platform_only and in_platform:
            continue
        for match in pattern.finditer(blanked):
            found.append((blanked.count('\n', 0, match.start()) + 1, name, advice))
    return sorted(found)


def check(app):
    files = sorted(p for p in app.rglob('*') if p.suffix in ('.h', '.hpp', '.cpp', '.cc') and p.is_file())
    reported = 0
    used = set()
    for path in files:
        relative = path.relative_to(app).as_posix()
        for line, name, advice in findings(relative, path.read_text(errors='replace')):
            if (name, relative) in ALLOWED:
                used.add((name, relative))
                continue
            reported += 1
            print(f'app/{relative}:{line}: {name}: {advice}')
    for name, relative in sorted(set(ALLOWED) - used):
        reported += 1
        print(f'{pathlib.Path(__file__).name}: the allowance of {name} in app/{relative} matches nothing now; '
              f'remove it')
    if reported:
        print(f'{reported} finding(s)')
        return 1
    print(f'{len(files)} files follow the async rules ({len(used)} allowed place(s))')
    return 0


# (path under app/, source, the rules that must be reported in order); every
# other rule must stay silent.
SELF_TEST_CASES = [
    ('popover/A.cpp', 'auto x = co_await runInThreadPool([token, files] { return sum(files); });',
     ['pool-work-in-co-await']),
    ('popover/A.cpp', 'co_return co_await runInThreadPool(\n    std::move(body), &pool);', ['pool-work-in-co-await']),
    ('popover/A.cpp', 'auto work = runInThreadPool([token] { return 1; });\nauto n = co_await work;', []),
    ('popover/A.cpp', 'walks.push_back(runInThreadPool([this] { return walk(); }, &walkers));', []),
    ('performance/A.cpp', 'co_await cancellablePause(token, 200ms);', ['pause-in-co-await']),
    ('performance/A.cpp', 'const bool whole = co_await ::cancellablePause(CancellationToken(), d);',
     ['pause-in-co-await']),
    ('performance/A.cpp', 'auto pause = cancellablePause(token, interval);\nco_await pause;', []),
    ('engine/A.cpp', 'co_await QCoro::sleepFor(0ms);\nco_await QCoro::sleepFor(std::chrono::milliseconds(0));',
     ['zero-sleep', 'zero-sleep']),
    ('engine/A.cpp', 'co_await QCoro::sleepFor(std::chrono::milliseconds(10)); co_await QCoro::sleepFor(0ms + d);', []),
    ('screens/A.h', 'std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);', ['alive-flag', 'alive-flag']),
    ('screens/A.cpp', 'std::weak_ptr<bool> alive = m_alive;', ['alive-flag']),
    ('screens/A.cpp', 'std::shared_ptr<std::vector<bool>> picks; std::weak_ptr<Service> self = weak_from_this();',
     []),
    ('cleanup/A.cpp', 'std::vector<std::thread> workers;\nauto f = std::async(std::launch::async, read);',
     ['own-thread', 'own-thread']),
    ('cleanup/A.cpp', 'QThread* t = QThread::create([] {});', ['own-thread']),
    ('cleanup/A.cpp', 'std::this_thread::sleep_for(1ms); n = std::thread::hardware_concurrency(); #include <thread>',
     []),
    ('platform/libsecret/LibsecretStore.cpp', 'std::thread m_timer;', []),
    ('cleanup/A.cpp', 'for (const auto& e : fs::recursive_directory_iterator(root)) {}', ['directory-walk']),
    ('cleanup/A.cpp', 'std::filesystem::directory_iterator it(folder, error);', ['directory-walk']),
    ('platform/FileTreeWalker.cpp', 'fs::directory_iterator it(folder);', []),
    # comments and strings say what they like
    ('popover/A.cpp', '// never  co_await runInThreadPool([token, files] { ... });\n'
                      '/* std::shared_ptr<bool> alive; std::thread t; */\n'
                      'log("co_await cancellablePause(token, d)"); auto s = R"(std::async)";', []),
    ('popover/A.cpp', "int million = 1'000'000; auto w = co_await runInThreadPool(work);", ['pool-work-in-co-await']),
]


def self_test():
    failed = 0
    for path, source, expected in SELF_TEST_CASES:
        got = [name for _, name, _ in findings(path, source)]
        if sorted(got) != sorted(expected):
            failed += 1
            print(f'self-test: {path}: {source!r}: reported {got}, expected {expected}')
    print(f'self-test: {len(SELF_TEST_CASES) - failed} of {len(SELF_TEST_CASES)} cases pass')
    return 1 if failed else 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if '--self-test' in sys.argv[2:]:
        return self_test()
    return check(pathlib.Path(sys.argv[1]))


if __name__ == '__main__':
    sys.exit(main())
