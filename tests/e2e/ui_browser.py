"""Runs a browser scenario of the collector page (tests/ui) as a subprocess."""
import json
import pathlib
import shutil
import subprocess
import threading

ROOT = pathlib.Path(__file__).resolve().parents[2]
UI_TESTS = ROOT / "tests" / "ui"
ARTIFACTS = pathlib.Path(__file__).resolve().parent / "artifacts" / "ui"
CHROMIUM = pathlib.Path("/usr/bin/chromium")
SCENARIO_TIMEOUT = 240


def require_browser():
    """Fails (not skips) without the browser: the page tests belong to every run."""
    missing = [str(p) for p in (CHROMIUM, UI_TESTS / "node_modules" / "playwright-core") if not p.exists()]
    node = shutil.which("node")
    if node is None:
        missing.append("node")
    assert not missing, f"browser test tools missing ({', '.join(missing)}): run tools/install_ui_test_deps.sh"
    return node


def run_scenario(scenario, base, options=None, artifacts=None, wrap=(), hooks=None):
    """Runs tests/ui/run.mjs for one scenario; returns its output, failing the test on a non-zero exit.

    wrap: a command prefix, to run the browser where the service is reachable
    (for one, inside the network namespace of the collector under test).
    hooks: name -> function, for the scenario's session.hook(name) calls.
    """
    runner = UI_TESTS / "run.mjs"
    if hooks:
        return run_hooked_scenario(runner, scenario, ["--base", base], options, artifacts, hooks)
    return run_node_scenario(runner, scenario, ["--base", base], options, artifacts, wrap)


def scenario_command(runner, scenario, arguments, options, artifacts, wrap=()):
    node = require_browser()
    folder = artifacts or ARTIFACTS
    folder.mkdir(parents=True, exist_ok=True)
    return [*wrap, node, str(runner), scenario, *arguments,
            "--artifacts", str(folder), "--options", json.dumps(options or {}, ensure_ascii=False)]


def run_hooked_scenario(runner, scenario, arguments, options, artifacts, hooks):
    """Runs a scenario that asks the test to act between its steps: on each
    line "hook <name>" the hook runs, and a line on the scenario's standard
    input lets it go on."""
    command = scenario_command(runner, scenario, arguments, options, artifacts)
    process = subprocess.Popen(command, cwd=UI_TESTS, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    watchdog = threading.Timer(SCENARIO_TIMEOUT, process.kill)
    watchdog.start()
    output = []
    try:
        for line in process.stdout:
            output.append(line)
            if line.startswith("hook "):
                hooks[line.split(" ", 1)[1].strip()]()
                process.stdin.write("done\n")
                process.stdin.flush()
        returncode = process.wait()
    finally:
        watchdog.cancel()
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdin.close()
        process.stdout.close()
    text = "".join(output)
    assert returncode == 0, f"scenario {scenario} failed (exit {returncode}):\n{text}"
    return text


def run_node_scenario(runner, scenario, arguments, options=None, artifacts=None, wrap=(), env=None):
    """Runs a scenario with a runner of tests/ui (arguments: the runner's own,
    env: the browser's environment when not the test's)."""
    command = scenario_command(runner, scenario, arguments, options, artifacts, wrap)
    done = subprocess.run(command, cwd=UI_TESTS, capture_output=True, text=True,
                          timeout=SCENARIO_TIMEOUT, check=False, env=env)
    output = done.stdout + done.stderr
    assert done.returncode == 0, f"scenario {scenario} failed (exit {done.returncode}):\n{output}"
    return output


def folder_tree(tmp_path):
    """Folders for the browsing scenario: three subfolders listed, a hidden one
    and a file that are not, and a new archive folder still to be made."""
    base = tmp_path / "browse"
    for name in ("Gamma", "alpha", "Beta", ".hidden"):
        (base / name).mkdir(parents=True)
    (base / "file.txt").write_text("x", encoding="utf-8")
    return {"base": str(base), "target": str(base / "새 보관함")}
