#!/usr/bin/env python3
"""Stands in for the user's browser during a sign-in, for tests.

Opens the authorise address it is given, follows nothing itself, and hands
the redirect address of the answer (its Location) to the application the way
the desktop's scheme handler does: by running the handler program with the
address as its argument. Exit status 0 when the handler took it.

    standin_browser.py <authorise address> -- <handler> [arguments...]
"""
import subprocess
import sys
import urllib.error
import urllib.request


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


def main():
    if "--" not in sys.argv or sys.argv.index("--") != 2:
        print(__doc__, file=sys.stderr)
        return 2
    address = sys.argv[1]
    handler = sys.argv[3:]
    opener = urllib.request.build_opener(NoRedirect())
    try:
        # No time limit of its own: the test that started it decides how
        # long a sign-in may take, and the local server ends with that test.
        opener.open(address)
        print("standin_browser: the authorise address did not redirect", file=sys.stderr)
        return 1
    except urllib.error.HTTPError as answer:
        if answer.code not in (301, 302, 303, 307, 308):
            print("standin_browser: authorise answered %d" % answer.code, file=sys.stderr)
            return 1
        redirect = answer.headers["Location"]
    return subprocess.call(handler + [redirect])


if __name__ == "__main__":
    sys.exit(main())
