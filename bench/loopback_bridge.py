"""What the benchmarks that archive matches share: a private network and mount
namespace, and the end-to-end suite's fake Bridge in it.

The fake Bridge (`tests/e2e/fake_bridge.py`) takes 127.0.0.1:443 under the
collector's Bridge host name, which resolves there by a bind-mounted hosts
file, with a test CA in a bind-mounted bundle: the shipped collector talks to
it as it would to Bridge."""
import contextlib
import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))

import fake_bridge  # noqa: E402


def enter_namespace(flag):
    """Re-executes the running script inside `unshare --net --mount` (root
    only), marked by the environment variable `flag`; inside, makes the mounts
    private and brings the loopback up."""
    if os.environ.get(flag) != "1":
        if os.geteuid() != 0:
            raise SystemExit("needs root for a private namespace (unshare --net --mount)")
        os.execvp("unshare", ["unshare", "--net", "--mount", "env", flag + "=1", sys.executable, *sys.argv])
    subprocess.run(["mount", "--make-rprivate", "/"], check=True)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


@contextlib.contextmanager
def serving_bridge(work):
    """The fake Bridge, trusted by the namespace, its certificates in `work`."""
    certificates = fake_bridge.make_certificates(work)
    fake_bridge.install_trust(work, certificates)
    bridge = fake_bridge.FakeBridge(certificates)
    try:
        yield bridge
    finally:
        bridge.close()
