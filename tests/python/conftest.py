import os
import subprocess
from typing import Iterator

import pytest

BUILD = os.environ.get("KESTRAV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))


@pytest.fixture
def sim_pty() -> Iterator[str]:
    """kestrav-sim serving two boards on a pseudo-terminal; its path."""
    with subprocess.Popen(
        [os.path.join(BUILD, "kestrav-sim"), "--boards", "2", "--seed", "3"],
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        text=True,
    ) as proc:
        try:
            assert proc.stdout is not None
            path = proc.stdout.readline().strip()
            assert path.startswith("/dev/"), path
            yield path
        finally:
            proc.terminate()
            proc.wait(timeout=10)


@pytest.fixture
def silent_tty() -> Iterator[str]:
    """A terminal that opens but where nothing answers; its path."""
    master, slave = os.openpty()
    try:
        yield os.ttyname(slave)
    finally:
        os.close(slave)
        os.close(master)
