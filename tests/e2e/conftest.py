"""Shared fixtures of the end-to-end suite: where the built programs are."""
import os
import pathlib

import pytest

BUILD_DIR = pathlib.Path(os.environ.get("COLLECTOR_BUILD_DIR", pathlib.Path(__file__).resolve().parents[2] / "build" / "default"))


@pytest.fixture(scope="session")
def build_dir():
    return BUILD_DIR
