"""The private namespace the suite runs in (see run_in_namespace.sh).

Everything that changes what the programs under test see of the system
(loopback, bind-mounted files) is done here, and only inside the namespace.
"""
import os
import subprocess

ENV_FLAG = "COLLECTOR_E2E_NAMESPACE"


def inside() -> bool:
    return os.environ.get(ENV_FLAG) == "1"


def bind_file(source, target) -> None:
    """Shows `source` at `target` to every process of the namespace."""
    subprocess.run(["mount", "--bind", str(source), str(target)], check=True)


def unbind(target) -> None:
    subprocess.run(["umount", str(target)], check=True)
