"""Script a stack of KESTRAV-2 battery-monitor boards from Python.

    import kestrav
    with kestrav.open("sim:4") as stack:
        b = stack.board(2)
        b.set_thresholds(vuv=3.1, vov=4.2)
        b.write_config()
        print(b.read_cells().volts)

Every step is the one a user takes in the monitor's window, on the same
core: the same bridge strings, PEC checks, retries and cell statuses.
"""

import logging

from . import _core
from ._errors import (BoardAbsent, BridgeLost, BridgeRefused, BridgeUnavailable, ConfigMismatch, ControlUnavailable,
                      Error, Locked, NotTaken, PecError)
from ._stack import BROADCASTABLE, Board, Sim, Stack, open
from ._types import BoardReading, Cells, Config, DischargeOff, Flags, Pec, Snapshot, Status, SwitchOpened, Temps

# The programs' own version, passed to the binding by the build.
__version__: str = _core.__version__

# What the package tells (opening, closing) goes to logging.getLogger("kestrav");
# silent unless the application configures logging.
logging.getLogger("kestrav").addHandler(logging.NullHandler())

__all__ = [
    "open", "Stack", "Board", "Sim", "BROADCASTABLE",
    "Cells", "Temps", "Flags", "Config", "Pec", "Snapshot", "BoardReading", "Status",
    "DischargeOff", "SwitchOpened",
    "Error", "BridgeRefused", "BridgeLost", "BridgeUnavailable", "PecError", "BoardAbsent", "ConfigMismatch",
    "NotTaken", "ControlUnavailable", "Locked",
]
