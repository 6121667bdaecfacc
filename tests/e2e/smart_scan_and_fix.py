#!/usr/bin/env python3
"""The dashboard's smart scan and its fix of everything, end to end through
vuruvizid-headless, over a generated home.

The home holds junk in the browser caches and the trash, a large sparse file,
an old file, two old duplicate copies and the antivirus test file in the XDG
download folder (a folder not named Downloads, so that the scan's use of the
XDG setting shows). The machine-wide junk folders are moved into the test's
own tree and the memory purge is bounded to a few MiB. After `scan` the result
lists every finding; after `scan --fix` the junk is gone, the test file is in
quarantine, the history file holds the fixed steps and nothing else in the home
changed.

usage: smart_scan_and_fix.py PATH_TO_VURUVIZID_HEADLESS
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HEADLESS = None

# The industry-standard antivirus test file, assembled at run time so that no
# copy of it lives in the repository.
TEST_FILE = (b"X5O!P%@AP[4\\PZX54(P^)7CC)7}$" + b"EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*")
PURGE_BOUND = 4 * 1024 * 1024
LARGE_SIZE = 500_000_000
TWO_YEARS = 2 * 365 * 24 * 3600


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as output:
        output.write(data)
    return path


def open_without_access_time(path):
    """Reads leave the access time (the scans' last use) as it was, so the test's
    own reads can never hide or cause an old file turning new."""
    try:
        return os.open(path, os.O_RDONLY | os.O_NOATIME)
    except PermissionError:
        return os.open(path, os.O_RDONLY)


def digest(path):
    sha = hashlib.sha256()
    with os.fdopen(open_without_access_time(path), "rb") as source:
        for block in iter(lambda: source.read(1 << 20), b""):
            sha.update(block)
    return sha.hexdigest()


def manifest(root, left_out):
    """Every file and folder below root (but the left-out folders): path -> (kind, size, hash)."""
    entries = {}
    for folder, folders, files in os.walk(root):
        folders[:] = [name for name in folders if os.path.join(folder, name) not in left_out]
        for name in folders:
            entries[os.path.relpath(os.path.join(folder, name), root)] = ("folder", 0, "")
        for name in files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            entries[os.path.relpath(path, root)] = ("file", info.st_size, digest(path))
    return entries


def json_documents(text):
    decoder = json.JSONDecoder()
    documents, position = [], 0
    while position < len(text):
        while position < len(text) and text[position].isspace():
            position += 1
        if position == len(text):
            break
        document, position = decoder.raw_decode(text, position)
        documents.append(document)
    return documents


def step(scan_result, area):
    matches = [entry for entry in scan_result["steps"] if entry["stepId"] == area]
    assert len(matches) == 1, f"{area}: {scan_result['steps']}"
    return matches[0]


def data(scan_result, area):
    return step(scan_result, area)["data"][area]["_0"]


class SmartScanAndFix(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vuruvizid-e2e-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.home = os.path.join(self.root, "home")
        self.system = os.path.join(self.root, "system")
        config = os.path.join(self.home, ".config")
        data_home = os.path.join(self.home, ".local", "share")
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": config,
            "XDG_DATA_HOME": data_home,
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
            "VURUVIZID_JUNK_SYSTEM_ROOT": self.system,
        })
        self.env.pop("VURUVIZID_CONFIG", None)
        # What belongs to the application itself and may change freely.
        self.application_folders = {
            os.path.join(data_home, "Redivodivi"),
            os.path.join(config, "Vuruvizid"),
        }
        self.history = os.path.join(data_home, "Redivodivi", "dashboard_scan_history.json")
        self.quarantine = os.path.join(data_home, "Redivodivi", "quarantine")

        write(os.path.join(config, "user-dirs.dirs"), b'XDG_DOWNLOAD_DIR="$HOME/Incoming"\n')
        write(os.path.join(config, "Vuruvizid", "Vuruvizid.conf"),
              b"[General]\nMaximumMemoryPurgeBytes=%d\n" % PURGE_BOUND)

        # The home's junk folders; emptying may take their sub-folders too.
        self.junk_folders = [".cache/google-chrome", ".cache/mozilla/firefox", ".local/share/Trash"]
        self.junk = [
            write(os.path.join(self.home, ".cache/google-chrome/Default/Cache/data_1"), os.urandom(40_000)),
            write(os.path.join(self.home, ".cache/mozilla/firefox/profile/cache2/entry"), os.urandom(30_000)),
            write(os.path.join(self.home, ".local/share/Trash/files/old-notes.txt"), b"thrown away\n" * 100),
        ]
        self.system_junk = [
            write(os.path.join(self.system, "var/cache/tool/index.bin"), os.urandom(20_000)),
            write(os.path.join(self.system, "var/log/tool.log"), b"log line\n" * 500),
            write(os.path.join(self.system, "var/crash/tool.crash"), b"core\n" * 500),
        ]
        self.test_file = write(os.path.join(self.home, "Incoming", "sample.com"), TEST_FILE)
        # The same bytes outside the download folder: the dashboard scan leaves them alone.
        self.untouched_test_file = write(os.path.join(self.home, "Downloads", "kept.com"), TEST_FILE)

        self.large = os.path.join(self.home, "Videos", "holiday.mkv")
        os.makedirs(os.path.dirname(self.large))
        with open(self.large, "wb") as sparse:
            sparse.truncate(LARGE_SIZE)
        self.old = write(os.path.join(self.home, "Documents", "tax-2019.ods"), b"old figures\n" * 50)
        self.old_time = os.path.getmtime(self.old) - TWO_YEARS
        os.utime(self.old, (self.old_time, self.old_time))
        copy = os.urandom(300_000)
        self.duplicates = [
            write(os.path.join(self.home, "Documents", "a", "report.pdf"), copy),
            write(os.path.join(self.home, "Pictures", "report copy.pdf"), copy),
        ]
        # Old copies: the duplicate scan reads them whole, and they must still be
        # old for the scan that the fix runs.
        for path in self.duplicates:
            os.utime(path, (self.old_time, self.old_time))
        write(os.path.join(self.home, "Documents", "letter.txt"), b"dear friend\n")

    def manifest_home(self):
        return manifest(self.home, self.application_folders)

    def run_headless(self, *arguments):
        # One run may take the test kit's patience: a loaded machine makes it
        # late, and only a hang takes longer.
        completed = subprocess.run([HEADLESS, *arguments], env=self.env, capture_output=True,
                                   timeout=int(os.environ.get("VURUVIZID_TEST_PATIENCE_SECONDS", "180")))
        self.assertEqual(completed.returncode, 0,
                         completed.stderr.decode(errors="replace")[-6000:])
        self.log = completed.stderr.decode(errors="replace")
        return json_documents(completed.stdout.decode())

    def assert_purges_stay_within_the_bound(self):
        units = {"bytes": 1, "KB": 1024, "MB": 1024 ** 2, "GB": 1024 ** 3, "TB": 1024 ** 4}
        for amount, unit in re.findall(r"Allocating ([\d.,]+) (\w+) of purgeable memory", self.log):
            self.assertLessEqual(float(amount.replace(",", ".")) * units.get(unit, 1024 ** 5), PURGE_BOUND,
                                 f"purge of {amount} {unit}")

    def assert_scan_lists_the_findings(self, result):
        self.assertEqual([entry["stepId"] for entry in result["steps"]], ["cleanup", "performance", "security"])
        for entry in result["steps"]:
            self.assertEqual(entry["state"], "completed", entry["stepId"])
        cleanup = data(result, "cleanup")
        # The machine-wide folders count only for a user other than root.
        expected_junk = len(self.junk) + (len(self.system_junk) if os.geteuid() != 0 else 0)
        self.assertEqual(cleanup["junkFilesCount"], expected_junk, cleanup)
        # The large file, the old file and the two old copies.
        self.assertEqual(cleanup["largeAndOldFilesCount"], 4, cleanup)
        self.assertGreaterEqual(cleanup["largeAndOldBytes"], LARGE_SIZE)
        self.assertEqual(cleanup["duplicateGroups"], 2, cleanup)
        self.assertEqual(data(result, "security"), {"detectedThreats": 1, "quarantined": 0})

    def test_scan_then_fix_everything(self):
        before = self.manifest_home()
        system_before = manifest(self.system, set())

        (scanned,) = self.run_headless("scan")
        self.assert_scan_lists_the_findings(scanned)
        # The driver prints its own run's results; the history holds the same
        # steps, stamped by the engine when it wrote them.
        with open(self.history, encoding="utf-8") as stored:
            history = json.load(stored)
        self.assertEqual(history["steps"], scanned["steps"])
        self.assertLess(abs(history["timestamp"] - scanned["timestamp"]), 60)
        self.assertEqual(self.manifest_home(), before, "a scan changed the home")
        self.assertEqual(manifest(self.system, set()), system_before, "a scan changed the system folders")

        documents = self.run_headless("scan", "--fix")
        self.assert_purges_stay_within_the_bound()
        self.assertEqual(len(documents), 2)
        rescanned, fixed = documents
        self.assert_scan_lists_the_findings(rescanned)
        with open(self.history, encoding="utf-8") as stored:
            history = json.load(stored)
        self.assertEqual(history["steps"], fixed["steps"])
        self.assertLess(abs(history["timestamp"] - rescanned["timestamp"]), 60)
        self.assertEqual([entry["stepId"] for entry in history["steps"]], ["cleanup", "performance", "security"])
        for entry in history["steps"]:
            self.assertEqual(entry["state"], "completed", entry["stepId"])
        cleanup = data(history, "cleanup")
        self.assertEqual(cleanup["junkFilesCleaned"], len(self.junk)
                         + (len(self.system_junk) if os.geteuid() != 0 else 0), cleanup)
        self.assertEqual(cleanup["largeAndOldFilesCleaned"], 0, cleanup)
        self.assertEqual(cleanup["duplicateCleaned"], 0, cleanup)
        # After the fix the report counts the threats left and those quarantined.
        self.assertEqual(data(history, "security"), {"detectedThreats": 0, "quarantined": 1})

        # Exactly the junk and the test file in the download folder are gone.
        def in_junk_folder(path):
            return any(path.startswith(folder + "/") for folder in self.junk_folders)

        after = self.manifest_home()
        self.assertEqual({path for path, entry in after.items() if in_junk_folder(path) and entry[0] == "file"}, set())
        test_file = os.path.relpath(self.test_file, self.home)
        self.assertEqual({path: entry for path, entry in after.items() if not in_junk_folder(path)},
                         {path: entry for path, entry in before.items()
                          if not in_junk_folder(path) and path != test_file})
        quarantined = [name for _, _, names in os.walk(self.quarantine) for name in names]
        self.assertTrue(quarantined, "nothing in the quarantine folder")
        system_after = manifest(self.system, set())
        if os.geteuid() == 0:
            # As root the machine-wide folders are never emptied.
            self.assertEqual(system_after, system_before)
        else:
            self.assertEqual({path for path, entry in system_after.items() if entry[0] == "file"}, set())


if __name__ == "__main__":
    HEADLESS = sys.argv.pop(1)
    unittest.main(verbosity=2)
