"""What the collection and discovery suites share: waiting for a run to end
and reading the replies of page and extension commands."""
import time

# The end of every summary and error line of a run.
KEPT = " · 기존 보관본은 유지됩니다."


def accepted(reply) -> bool:
    return (reply.status, reply.json()) == (200, {"ok": True})


def wait_for_end(collector, limit: float = 30.0) -> dict:
    """Polls the state snapshot until no run exists; returns that snapshot."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        state = collector.state()
        if not state["busy"]:
            return state
        time.sleep(0.05)
    raise AssertionError(f"the run did not end: {collector.state()}")


def wait_for_log(collector, line: str, limit: float = 10.0) -> None:
    """Waits until the activity log holds `line`: the run thread writes its
    first line a moment after the command that started it has been answered."""
    deadline = time.monotonic() + limit
    while line not in collector.state()["logs"]:
        assert time.monotonic() < deadline, f"not logged: {line}"
        time.sleep(0.02)
